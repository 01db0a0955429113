/*
 * Chooses the game's language at start, switches it on request and keeps labels and buttons in
 * step. One LocalizationSingleton per world reads the tables, picks a language, takes that
 * language's font and makes it current in the engine's Localization. Labels register a listener
 * there and fetch their font back through Instance(), so the font has to be taken before the
 * language is set. A language button passes its entry's lang to SetLocalization, which also stores
 * the choice for the next start.
 */
#include "ui/localization_singleton.h"

#include "platform/content/content.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

LANTERN_REGISTER(LanguageFontPairSO) {
  LANTERN_FIELD(btntext);
  LANTERN_FIELD(lang);
  t.enum_field("systemLanguage", &LanguageFontPairSO::systemLanguage, system_language_names());
  LANTERN_FIELD(font);
  LANTERN_FIELD(sprite);
  LANTERN_FIELD(isEnables);
}

LANTERN_REGISTER(LocalizationSingleton) {
  LANTERN_FIELD(languageFontPairs);
  LANTERN_FIELD(rusLang);
  LANTERN_FIELD(onRuUkrLang);
  LANTERN_FIELD(onChangeLang);
  LANTERN_OP(Init);
  LANTERN_OP(SetLocalization);
}

LANTERN_REGISTER(LocalizeTextTMP) {
  LANTERN_FIELD(LocalizationKey);
  LANTERN_FIELD(textMeshProUGUI);
  LANTERN_FIELD(onlyFont);
  LANTERN_OP(Init);
  LANTERN_OP(UpdateLocalize);
}

LANTERN_REGISTER(LanguageSwitchButton) {
  LANTERN_FIELD(languageFontPairSO);
  LANTERN_FIELD(textButton);
  LANTERN_FIELD(imageSprite);
  LANTERN_FIELD(backGroundSprite);
  LANTERN_OP(ChangeLanguage);
  LANTERN_OP(SetActive);
  LANTERN_OP(SetUnActive);
}

void LanguageFontPairSO::validate(const Reporter& report) const {
  if (lang.empty()) report("lang", "a language entry names its language");
}

namespace {
bool is_east(const std::string& name) { return name == "Russian" || name == "Ukrainian"; }
}  // namespace

// ---- LocalizationSingleton -------------------------------------------------

LocalizationSingleton::LocalizationSingleton(const LocalizationSingleton& o)
    : Component(o),
      languageFontPairs(o.languageFontPairs),
      rusLang(o.rusLang),
      onRuUkrLang(o.onRuUkrLang),
      onChangeLang(o.onChangeLang) {}

// The handle lives in the world as an attachment, so each world has its own chooser.
Handle<LocalizationSingleton>& LocalizationSingleton::registered(World& w) {
  return w.attachment<Handle<LocalizationSingleton>>();
}

// Lets a label or button use the chooser before its awake has run: the first call finds it,
// registers it and runs Init.
LocalizationSingleton* LocalizationSingleton::Instance() {
  World* w = World::running();
  if (!w) return nullptr;
  Handle<LocalizationSingleton>& reg = registered(*w);
  if (reg) return reg.get();
  auto* found = w->find_object_of_type<LocalizationSingleton>(true);
  if (!found) return nullptr;
  // Registered before Init, so that a call to Instance() made while Init is running returns this
  // object instead of starting Init again.
  reg.reset(found);
  found->Init();
  return found;
}

void LocalizationSingleton::awake() {
  // The menu scene that holds one is loaded again on every return to it.
  if (!keep_first_across_scenes(registered(world()))) return;
  // Instance() may already have initialised this object before its awake.
  if (!init_) Init();
}

// A duplicate that loses to the registered chooser must not clear the handle when it goes, hence
// the comparison.
void LocalizationSingleton::on_destroy() {
  Handle<LocalizationSingleton>& reg = registered(world());
  if (reg.get() == this) reg.reset(nullptr);
}

// Reads the tables before choosing. init_ is set first, and a world without content skips the
// reading but still chooses a language.
void LocalizationSingleton::Init() {
  init_ = true;
  Localization& tables = Localization::of(world());
  if (Content* content = Content::of(world()))
    tables.read_tables(content->root() / "Resources" / Localization::Folder);
  const std::string chosen = choose_language();
  take_font(chosen);
  tables.set_current_language(chosen);
  if (chosen == "Ukrainian") destroy_russian_button();
  raise_if_east(chosen);
}

bool LocalizationSingleton::offered(const std::string& name) const {
  for (const auto& e : languageFontPairs)
    if (e && e->isEnables && e->lang == name) return true;
  return false;
}

// Besides returning a name, this removes the Russian button on a Ukrainian device, whatever
// language is stored. With nothing stored, the first enabled entry for the device's language wins.
// A stored "German" whose entry is now disabled ends as "English", not as the device's language.
std::string LocalizationSingleton::choose_language() {
  const SystemLanguage device = device_language();
  if (device == SystemLanguage::Ukrainian) destroy_russian_button();
  Settings& store = world().settings();
  std::string name;
  if (store.has_key(LanguageKey)) {
    name = store.get_string(LanguageKey);
    if (name.empty()) log::warning("LocalizationSingleton: the stored \"{0}\" is not a language name; ignored", LanguageKey);
  }
  if (name.empty()) {
    for (const auto& e : languageFontPairs)
      if (e && e->isEnables && e->systemLanguage == device) {
        name = e->lang;
        break;
      }
  }
  // A language no entry offers any more has no button to leave it by.
  if (!offered(name)) name = "English";
  return name;
}

// Disabled entries count here too. Without an entry for the name the English font is taken, and
// without an English entry the previous font stays. A matching entry that has no font clears
// Font_, and apply_font then leaves the labels' fonts alone.
void LocalizationSingleton::take_font(const std::string& name) {
  for (const auto& e : languageFontPairs)
    if (e && e->lang == name) {
      Font_ = e->font;
      return;
    }
  for (const auto& e : languageFontPairs)
    if (e && e->lang == "English") {
      Font_ = e->font;
      return;
    }
}

void LocalizationSingleton::destroy_russian_button() {
  // One Init can ask twice, from choose_language and again after the choice; the flag makes the
  // second request do nothing.
  if (russian_removed_) return;
  russian_removed_ = true;
  if (!rusLang) {
    log::warning("LocalizationSingleton on '{0}': no rusLang to remove", game_object()->path());
    return;
  }
  world().destroy(rusLang.get());
}

void LocalizationSingleton::raise_if_east(const std::string& name) {
  if (is_east(name)) onRuUkrLang.invoke();
}

// The order matters: onChangeLang fires while the old language is still current, the font is taken
// before the language is set, and onRuUkrLang comes last, after the choice is saved. The name is
// not compared with the offered entries here; choose_language does that at the next start.
void LocalizationSingleton::SetLocalization(std::string localization) {
  onChangeLang.invoke();
  take_font(localization);
  Localization::of(world()).set_current_language(localization);
  Settings& store = world().settings();
  store.set_string(LanguageKey, localization);
  store.save();
  raise_if_east(localization);
}

std::string LocalizationSingleton::GetLanguage() const { return Localization::of(world()).current_language(); }

// ---- LocalizeTextTMP -------------------------------------------------------

LocalizeTextTMP::LocalizeTextTMP(const LocalizeTextTMP& o)
    : Component(o), LocalizedText(), LocalizationKey(o.LocalizationKey), textMeshProUGUI(o.textMeshProUGUI), onlyFont(o.onlyFont) {}

void LocalizeTextTMP::start() {
  if (!isInit) Init();
}

// isInit stays false when there is no chooser or no label, so a later UpdateLocalize tries again.
// A label set by the designer is kept; otherwise the one on this object is used.
void LocalizeTextTMP::Init() {
  if (isInit) return;
  if (!LocalizationSingleton::Instance()) return;
  if (!textMeshProUGUI) textMeshProUGUI.reset(game_object()->get_component<Text>());
  if (!textMeshProUGUI) {
    log::warning("LocalizeTextTMP on '{0}': no label to translate", game_object()->path());
    return;
  }
  translate();
  // The listener captures this, so on_destroy has to remove it.
  listener_ = Localization::of(world()).add_listener([this] { translate(); });
  isInit = true;
}

void LocalizeTextTMP::apply_font() {
  LocalizationSingleton* s = LocalizationSingleton::Instance();
  if (s && s->Font() && textMeshProUGUI) textMeshProUGUI->set_font(s->Font());
}

// Runs at Init and again from the listener. With onlyFont set, or without a key, just the font
// changes.
void LocalizeTextTMP::translate() {
  if (!textMeshProUGUI) return;
  // A label given its key later (the pop-ups') keeps its text until then.
  if (!onlyFont && !LocalizationKey.empty()) textMeshProUGUI->set_text(Localization::of(world()).translate(LocalizationKey));
  apply_font();
}

// Makes a changed LocalizationKey visible, as RefreshString does after SetKey. The first
// successful call goes through Init, which also sets the font; later calls renew only the text.
void LocalizeTextTMP::UpdateLocalize() {
  if (!isInit) Init();
  // Without a chooser there is nothing to translate with, nor a label taken.
  if (!isInit || !textMeshProUGUI) return;
  if (!onlyFont && !LocalizationKey.empty()) textMeshProUGUI->set_text(Localization::of(world()).translate(LocalizationKey));
}

void LocalizeTextTMP::on_destroy() {
  // Zero means that Init never got as far as registering.
  if (listener_) Localization::of(world()).remove_listener(listener_);
  listener_ = 0;
}

// ---- LanguageSwitchButton --------------------------------------------------

void LanguageSwitchButton::start() {
  // A button without an enabled entry removes its whole object, not just this component.
  if (!languageFontPairSO || !languageFontPairSO->isEnables) {
    world().destroy(game_object());
    return;
  }
  const LanguageFontPairSO& e = *languageFontPairSO;
  if (imageSprite) imageSprite->set_sprite(e.sprite);
  if (textButton) textButton->set_text(e.btntext.empty() ? e.lang : e.btntext);
  if (to_string(e.systemLanguage) == Localization::of(world()).current_language()) SetActive();
}

void LanguageSwitchButton::ChangeLanguage() {
  if (!languageFontPairSO) return;
  // onChangeLang fires inside this call, so a SetUnActive wired to that event runs before the
  // SetActive below and does not undo it.
  if (LocalizationSingleton* s = LocalizationSingleton::Instance()) s->SetLocalization(languageFontPairSO->lang);
  SetActive();
}

void LanguageSwitchButton::SetActive() {
  log::info("!!! SET ACTIVE: {0}", game_object()->name());
  if (backGroundSprite) backGroundSprite->set_color(Color{0, 0, 0, 1});
}

void LanguageSwitchButton::SetUnActive() {
  log::info("SET UN ACTIVE: {0}", game_object()->name());
  if (backGroundSprite) backGroundSprite->set_color(Color{1, 1, 1, 1});
}

}  // namespace lantern
