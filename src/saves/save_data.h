#pragma once
// The progress record tree that save files hold. Every reference the file
// format allows to be null is nullable here too (texts and containers are
// optional, records are shared pointers), so a file read and written back
// keeps what it held.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantern {

using SaveText = std::optional<std::string>;

// Common base of the records; a record is present when its pointer is set.
class Save {
 public:
  virtual ~Save();
  // The class name the save file stores for this record.
  virtual const char* class_name() const = 0;
  virtual std::string ToString() const = 0;
};

// Text to text, enumerated in the order the run-time library's dictionary
// uses: insertion order, with slots freed by removal reused first.
class StateMap {
 public:
  struct Entry {
    std::string key;
    SaveText value;
  };

  std::size_t size() const { return slots_.size() - free_count_; }
  bool empty() const { return size() == 0; }
  const SaveText* find(std::string_view key) const;
  SaveText* find(std::string_view key);
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // Adds the key or replaces its value.
  void set(const std::string& key, SaveText value);
  // Adds a key that is not there yet, looking it up once, and answers its
  // (null) value to fill in; null, and the key not taken, when it is there.
  SaveText* add_new(std::string_view key);
  bool remove(std::string_view key);
  void clear();
 private:
  struct Slot;

 public:
  // Range-for over the entries in enumeration order.
  class const_iterator {
   public:
    const Entry& operator*() const { return p_->entry; }
    const Entry* operator->() const { return &p_->entry; }
    const_iterator& operator++() {
      ++p_;
      skip();
      return *this;
    }
    bool operator!=(const const_iterator& o) const { return p_ != o.p_; }
    bool operator==(const const_iterator& o) const { return p_ == o.p_; }

   private:
    friend class StateMap;
    const_iterator(const Slot* p, const Slot* end) : p_(p), end_(end) { skip(); }
    void skip();
    const Slot* p_;
    const Slot* end_;
  };
  const_iterator begin() const;
  const_iterator end() const;

  // True once the map has held an entry: such a map keeps its entry list in
  // the file even when it is empty again.
  bool has_storage() const { return hash_size_ > 0; }
  int hash_size() const { return hash_size_; }
  int version() const { return version_; }
  // Used by the reader to restore what the file held.
  void restore_state(int version, int hash_size, bool has_pairs);
  void reserve(std::size_t n);
  // For a reader filling a new map in bulk: add_unindexed() appends an entry
  // with a null value without looking its key up; index_added() then indexes
  // the entries so added, in order, and answers the key of the first one
  // that repeats an earlier key (null when none does, the map whole). Nothing
  // else may be done with the map in between.
  SaveText* add_unindexed(std::string_view key);
  const std::string* index_added();

  bool operator==(const StateMap& o) const;

 private:
  struct Slot {
    Slot() = default;
    explicit Slot(std::string_view key) : entry{std::string(key), std::nullopt}, used(true) {}
    Entry entry;
    int next_free = -1;
    bool used = false;
  };
  friend class const_iterator;
  int lookup(std::string_view key) const;
  void rebuild_index(std::size_t buckets);
  std::vector<Slot> slots_;
  // Open addressing over slot numbers (-1 empty), twice as many buckets as
  // slots at least; rebuilt on removal, which the game rarely does.
  std::vector<int> index_;
  int free_list_ = -1;
  std::size_t free_count_ = 0;
  std::size_t indexed_ = 0;  // slots the index covers during a bulk fill
  int hash_size_ = 0;
  int version_ = 0;
};

inline void StateMap::const_iterator::skip() {
  while (p_ != end_ && !p_->used) ++p_;
}
inline SaveText* StateMap::add_unindexed(std::string_view key) { return &slots_.emplace_back(key).entry.value; }
inline StateMap::const_iterator StateMap::begin() const {
  return const_iterator(slots_.data(), slots_.data() + slots_.size());
}
inline StateMap::const_iterator StateMap::end() const {
  return const_iterator(slots_.data() + slots_.size(), slots_.data() + slots_.size());
}

class SceneSaveData;

// The scene list of a progress record; its capacity follows the run-time
// library's list (4, then doubling), which the file records.
class SceneList {
 public:
  using Ptr = std::shared_ptr<SceneSaveData>;
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  Ptr& operator[](std::size_t i) { return items_[i]; }
  const Ptr& operator[](std::size_t i) const { return items_[i]; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void push_back(Ptr p);
  void erase(std::size_t i);
  void clear();
  std::size_t capacity() const { return capacity_; }
  int version() const { return version_; }
  void restore_state(std::size_t capacity, int version);
  // The entry for a scene id, or null.
  SceneSaveData* find(int scene_index) const;

  bool operator==(const SceneList& o) const;

 private:
  std::vector<Ptr> items_;
  std::size_t capacity_ = 0;
  int version_ = 0;
};

class PlayerSaveData : public Save {
 public:
  PlayerSaveData() = default;
  explicit PlayerSaveData(std::string last_point);
  PlayerSaveData(std::string last_point, std::string animator);
  PlayerSaveData(std::string last_point, std::string animator, std::string last_side);
  PlayerSaveData(std::vector<SaveText> inventory, std::string last_point, std::string last_side, std::string animator);

  std::optional<std::vector<SaveText>> Inventory = std::vector<SaveText>{};
  SaveText LastPoint = std::string();
  SaveText LastSide = std::string();
  SaveText Animator = std::string();

  const char* class_name() const override { return "PlayerSaveData"; }
  std::string ToString() const override;
  bool operator==(const PlayerSaveData& o) const;
};

class SceneSaveData : public Save {
 public:
  explicit SceneSaveData(int scene_index) : SceneIndex(scene_index) {}
  SceneSaveData(int scene_index, StateMap states) : SceneIndex(scene_index), ObjectStates(std::move(states)) {}

  int SceneIndex = 0;
  std::optional<StateMap> ObjectStates = StateMap{};

  const char* class_name() const override { return "SceneSaveData"; }
  std::string ToString() const override;
  bool operator==(const SceneSaveData& o) const;
};

class GameProgressData : public Save {
 public:
  GameProgressData();
  explicit GameProgressData(std::shared_ptr<PlayerSaveData> player);
  explicit GameProgressData(SceneList scenes);
  GameProgressData(std::shared_ptr<PlayerSaveData> player, SceneList scenes);
  GameProgressData(std::shared_ptr<PlayerSaveData> player, SceneList scenes, int last_scene);

  std::optional<SceneList> ScenesProgress;
  std::shared_ptr<PlayerSaveData> PlayerProgress;
  int LastScene = 0;

  const char* class_name() const override { return "GameProgressData"; }
  std::string ToString() const override;
  bool operator==(const GameProgressData& o) const;
};

// Deep comparison of two record trees of any class (null equals null).
bool same_records(const Save* a, const Save* b);

// A pair for designer-edited tables; not part of save files.
template <class TKey, class TValue>
struct SerializableKeyValuePair {
  SerializableKeyValuePair() = default;
  SerializableKeyValuePair(TKey key, TValue value) : Key(std::move(key)), Value(std::move(value)) {}
  TKey Key{};
  TValue Value{};
};

}  // namespace lantern
