#pragma once
// The game's languages: the offered ones (LanguageFontPairSO), the one
// persistent chooser and keeper of the current font (LocalizationSingleton),
// labels that translate their key (LocalizeTextTMP) and language buttons
// (LanguageSwitchButton). The tables themselves are the engine's.
#include <memory>
#include <string>
#include <vector>

#include "contracts/localisation.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/render/sprite.h"
#include "platform/services/localization.h"
#include "platform/ui/font.h"
#include "platform/ui/graphic.h"

namespace lantern {

class LanguageFontPairSO : public Asset {
  LANTERN_TYPE(LanguageFontPairSO, Asset)

 public:
  std::string btntext;  // empty: the button shows `lang`
  std::string lang;
  SystemLanguage systemLanguage = SystemLanguage::English;
  std::shared_ptr<lantern::Font> font;
  std::shared_ptr<Sprite> sprite;
  bool isEnables = true;

  void validate(const Reporter& report) const override;
};

class LocalizationSingleton : public Component {
  LANTERN_TYPE(LocalizationSingleton, Component)

 public:
  static constexpr const char* LanguageKey = "Language";

  // The running world's registered one; else the first in its loaded scenes,
  // which is then registered and initialised. May be null.
  static LocalizationSingleton* Instance();
  static Handle<LocalizationSingleton>& registered(World& w);

  const std::shared_ptr<lantern::Font>& Font() const { return Font_; }

  // Designer fields.
  std::vector<std::shared_ptr<LanguageFontPairSO>> languageFontPairs;
  Handle<GameObject> rusLang;
  Event onRuUkrLang;
  Event onChangeLang;

  LocalizationSingleton() = default;
  LocalizationSingleton(const LocalizationSingleton& o);

  void Init();
  void SetLocalization(std::string localization);
  std::string GetLanguage() const;

  // The language a start chooses: the stored choice, else the device's, as
  // long as an entry offers it; else "English".
  std::string choose_language();
  bool is_init() const { return init_; }

  void awake() override;
  void on_destroy() override;

 private:
  void take_font(const std::string& name);
  void destroy_russian_button();
  void raise_if_east(const std::string& name);
  bool offered(const std::string& name) const;
  std::shared_ptr<lantern::Font> Font_;
  bool init_ = false;
  bool russian_removed_ = false;
};

class LocalizeTextTMP : public Component, public LocalizedText {
  LANTERN_TYPE(LocalizeTextTMP, Component)

 public:
  std::string LocalizationKey;
  Handle<Text> textMeshProUGUI;
  bool isInit = false;
  bool onlyFont = false;

  LocalizeTextTMP() = default;
  LocalizeTextTMP(const LocalizeTextTMP& o);

  void Init();
  void UpdateLocalize();

  void SetKey(const std::string& key) override { LocalizationKey = key; }
  void RefreshString() override { UpdateLocalize(); }

  void start() override;
  void on_destroy() override;

 private:
  void translate();
  void apply_font();
  int listener_ = 0;
};

class LanguageSwitchButton : public Component {
  LANTERN_TYPE(LanguageSwitchButton, Component)

 public:
  std::shared_ptr<LanguageFontPairSO> languageFontPairSO;
  Handle<Text> textButton;
  Handle<Image> imageSprite;
  Handle<Image> backGroundSprite;

  void ChangeLanguage();
  void SetActive();
  void SetUnActive();

  void start() override;
};

}  // namespace lantern
