/*
 * Holds saved progress in memory: a progress record refers to a player record and a list of scene
 * records, and a scene record maps keys to nullable text. StateMap keeps its entries in slots and
 * finds them through a separate hash index of slot numbers; SceneList wraps a vector. Both also
 * carry counters, a version and a bucket count or capacity, which restore_state can set and
 * equality ignores. Entries placed in slots without indexing can be looked up once index_added has
 * run.
 */
#include "saves/save_data.h"

#include <algorithm>
#include <cstring>

#include "saves/text_hash.h"

namespace lantern {

Save::~Save() = default;

namespace {
// Bucket counts of the run-time library's dictionary: the first of these that
// is large enough, so files we write look like the ones it writes.
constexpr int kPrimes[] = {3,      7,      11,     17,     23,     29,      37,      47,      59,      71,     89,
                           107,    131,    163,    197,    239,    293,     353,     431,     521,     631,    761,
                           919,    1103,   1327,   1597,   1931,   2333,    2801,    3371,    4049,    4861,   5839,
                           7013,   8419,   10103,  12143,  14591,  17519,   21023,   25229,   30293,   36353,  43627,
                           52361,  62851,  75431,  90523,  108631, 130363,  156437,  187751,  225307,  270371, 324449,
                           389357, 467237, 560689, 672827, 807403, 968897,  1162687, 1395263, 1674319, 2009191,
                           2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};

bool is_prime(long long n) {
  if (n < 2) return false;
  // d is a long long, so d * d cannot overflow for values near the top of the int range.
  for (long long d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

// Gives 3 for 0, 7 for 6 and 17 for 14. Past the table it tests odd numbers one by one, and the
// result is capped at the largest int.
int prime_at_least(long long min) {
  for (int p : kPrimes)
    if (p >= min) return p;
  for (long long n = min | 1; n < 0x7fffffff; n += 2)
    if (is_prime(n)) return static_cast<int>(n);
  return 0x7fffffff;
}

// For display only: a missing text and the text "null" come out alike.
std::string text_or_null(const SaveText& t) { return t ? *t : std::string("null"); }
}  // namespace

// --- StateMap ---------------------------------------------------------------

namespace {
std::size_t hash_of(std::string_view s) { return static_cast<std::size_t>(saves::text_hash(s)); }
}  // namespace

int StateMap::lookup(std::string_view key) const {
  if (index_.empty()) return -1;
  // Masking replaces a remainder, which works because the index size is a power of two, at least
  // 16.
  const std::size_t mask = index_.size() - 1;
  // Probes bucket by bucket until the key or a free bucket turns up. The loop ends because the
  // index is kept at most half full.
  for (std::size_t b = hash_of(key) & mask;; b = (b + 1) & mask) {
    const int slot = index_[b];
    if (slot < 0) return -1;
    if (slots_[static_cast<std::size_t>(slot)].entry.key == key) return slot;
  }
}

// Fills the index again from the slots, which do not move. Keys in used slots are already
// distinct, so each one only needs the next free bucket.
void StateMap::rebuild_index(std::size_t buckets) {
  index_.assign(buckets, -1);
  const std::size_t mask = buckets - 1;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i].used) continue;
    std::size_t b = hash_of(slots_[i].entry.key) & mask;
    while (index_[b] >= 0) b = (b + 1) & mask;
    index_[b] = static_cast<int>(i);
  }
}

void StateMap::reserve(std::size_t n) {
  slots_.reserve(n);
  // Doubles until at most half the buckets would be taken: n = 20 needs 40, so 16 grows to 32 and
  // then 64. An index that is already larger is kept, and hash_size_ is not touched.
  std::size_t buckets = 16;
  while (buckets < 2 * n) buckets *= 2;
  if (buckets > index_.size()) rebuild_index(buckets);
}

const SaveText* StateMap::find(std::string_view key) const {
  const int slot = lookup(key);
  // The pointer leads into the slot vector, so adding an entry may invalidate it.
  return slot < 0 ? nullptr : &slots_[static_cast<std::size_t>(slot)].entry.value;
}

SaveText* StateMap::find(std::string_view key) {
  const int slot = lookup(key);
  return slot < 0 ? nullptr : &slots_[static_cast<std::size_t>(slot)].entry.value;
}

void StateMap::set(const std::string& key, SaveText value) {
  if (auto* v = find(key)) {
    *v = std::move(value);
    // Overwriting counts as a change even when the new value equals the old one.
    ++version_;
    return;
  }
  if (hash_size_ == 0) hash_size_ = prime_at_least(0);
  int slot;
  // Freed slots are used before the vector grows, the last freed first, so a new entry can sit
  // ahead of older ones.
  if (free_count_ > 0) {
    slot = free_list_;
    free_list_ = slots_[static_cast<std::size_t>(slot)].next_free;
    --free_count_;
  } else {
    // Grows when the slots have reached the count: 3 becomes 7, the first prime from 6 up, and 7
    // becomes 17, the first from 14 up.
    if (slots_.size() >= static_cast<std::size_t>(hash_size_)) hash_size_ = prime_at_least(2 * static_cast<long long>(slots_.size()));
    slot = static_cast<int>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.entry.key = key;
  s.entry.value = std::move(value);
  s.used = true;
  s.next_free = -1;
  ++version_;
  // The new entry is already in its slot, so a rebuild indexes it too and only the other branch
  // places it by hand. A ninth entry in 16 buckets gives 18 > 16 and doubles the index to 32.
  if (2 * size() > index_.size()) {
    rebuild_index(std::max<std::size_t>(16, index_.size() * 2));
  } else {
    const std::size_t mask = index_.size() - 1;
    std::size_t b = hash_of(key) & mask;
    while (index_[b] >= 0) b = (b + 1) & mask;
    index_[b] = slot;
  }
}

// Adds a key with a null value and returns that value for filling in, or null if the key exists.
// The direct path only appends; with a freed slot to reuse or too little room in the index, the
// work goes to set.
SaveText* StateMap::add_new(std::string_view key) {
  if (free_count_ > 0 || 2 * (slots_.size() + 1) > index_.size()) {
    if (contains(key)) return nullptr;
    set(std::string(key), std::nullopt);
    // Looked up afresh because set may have moved the slots while growing.
    return find(key);
  }
  const std::size_t mask = index_.size() - 1;
  std::size_t b = hash_of(key) & mask;
  // One walk both looks for a duplicate and finds the free bucket, so the key is hashed once.
  for (int at; (at = index_[b]) >= 0; b = (b + 1) & mask) {
    const std::string& k = slots_[static_cast<std::size_t>(at)].entry.key;
    if (k.size() == key.size() && std::memcmp(k.data(), key.data(), key.size()) == 0) return nullptr;
  }
  if (hash_size_ == 0) hash_size_ = prime_at_least(0);
  if (slots_.size() >= static_cast<std::size_t>(hash_size_)) hash_size_ = prime_at_least(2 * static_cast<long long>(slots_.size()));
  // The size before the append is the number the new slot will have.
  index_[b] = static_cast<int>(slots_.size());
  ++version_;
  // Built in its place: no key or slot is moved.
  return &slots_.emplace_back(key).entry.value;
}

// Indexes the slots from indexed_ onward and returns the first key that repeats an earlier one, or
// null if there is none. On a duplicate it stops at once: later slots stay unindexed and the
// version is unchanged. Slots are not tested for being in use, so it expects a map without removed
// entries.
const std::string* StateMap::index_added() {
  std::size_t buckets = std::max<std::size_t>(16, index_.size());
  while (buckets < 2 * slots_.size()) buckets *= 2;
  if (buckets > index_.size()) {
    // Grown to fit: what is indexed so far is indexed again below.
    index_.assign(buckets, -1);
    indexed_ = 0;
  }
  const std::size_t mask = index_.size() - 1;
  for (; indexed_ < slots_.size(); ++indexed_) {
    const std::string& key = slots_[indexed_].entry.key;
    std::size_t b = hash_of(key) & mask;
    for (int at; (at = index_[b]) >= 0; b = (b + 1) & mask)
      if (slots_[static_cast<std::size_t>(at)].entry.key == key) return &key;
    index_[b] = static_cast<int>(indexed_);
  }
  // The bucket count and version adding the entries one by one would give.
  if (!slots_.empty() && hash_size_ == 0) hash_size_ = prime_at_least(0);
  while (static_cast<std::size_t>(hash_size_) < slots_.size()) hash_size_ = prime_at_least(2 * static_cast<long long>(hash_size_));
  // Adds the full slot count, not just the slots indexed by this call, so a second call would
  // count them all again.
  version_ += static_cast<int>(slots_.size());
  return nullptr;
}

bool StateMap::remove(std::string_view key) {
  const int slot = lookup(key);
  if (slot < 0) return false;
  Slot& s = slots_[static_cast<std::size_t>(slot)];
  s.used = false;
  s.entry = Entry{};
  // Pushes the slot onto the free list, which runs through next_free, so set can take it from the
  // top.
  s.next_free = free_list_;
  free_list_ = slot;
  ++free_count_;
  ++version_;
  // Blanking a single bucket would cut the probe path of keys pushed past it, and lookup would
  // miss them. Rebuilding avoids this, at a cost that grows with the map for each removal.
  rebuild_index(index_.size());
  return true;
}

void StateMap::clear() {
  // A map whose entries were all removed still has slots, so it is cleared and its version goes
  // up.
  if (slots_.empty()) return;
  slots_.clear();
  index_.clear();  // buckets are counted by hash_size_, which stays
  // indexed_ needs no reset here, since index_added starts from 0 when it finds an empty index.
  free_list_ = -1;
  free_count_ = 0;
  ++version_;
}

// Call this after the entries are in: the bucket count is judged against the slots present, and
// later additions raise the version. With 10 slots, counts from 10 to 84 are kept and anything
// else becomes 11.
void StateMap::restore_state(int version, int hash_size, bool has_pairs) {
  version_ = version;
  const long long n = static_cast<long long>(slots_.size());
  // The file's bucket count is kept when it fits the entries; an absurd one
  // is not passed on to the next reader.
  if (!has_pairs) hash_size_ = 0;
  else if (hash_size > 0 && hash_size >= n && hash_size <= 2 * n + 64) hash_size_ = hash_size;
  else hash_size_ = prime_at_least(n);
}

bool StateMap::operator==(const StateMap& o) const {
  // Equal sizes let the loop test only its own end. Pairs are compared in iteration order, so the
  // same pairs in another order are unequal.
  if (size() != o.size()) return false;
  for (auto a = begin(), b = o.begin(); a != end(); ++a, ++b)
    if (a->key != b->key || a->value != b->value) return false;
  return true;
}

// --- SceneList --------------------------------------------------------------

void SceneList::push_back(Ptr p) {
  // Tracks a capacity of its own, apart from the vector's: 4 at first, then 8, 16 and so on.
  if (items_.size() == capacity_) capacity_ = capacity_ == 0 ? 4 : capacity_ * 2;
  items_.push_back(std::move(p));
  ++version_;
}

void SceneList::erase(std::size_t i) {
  // An index out of range is ignored and leaves the version alone.
  if (i >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  ++version_;
}

void SceneList::clear() {
  items_.clear();
  // Counts as a change even for an empty list, unlike StateMap::clear; the capacity stays.
  ++version_;
}

void SceneList::restore_state(std::size_t capacity, int version) {
  // Never below the item count: push_back grows only when the two are equal, so a smaller capacity
  // would stay stuck.
  capacity_ = std::max(capacity, items_.size());
  version_ = version;
}

// Skips null items and returns the first record with this index, or null. The list keeps its
// ownership of the record.
SceneSaveData* SceneList::find(int scene_index) const {
  for (auto& s : items_)
    if (s && s->SceneIndex == scene_index) return s.get();
  return nullptr;
}

bool SceneList::operator==(const SceneList& o) const {
  if (items_.size() != o.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (!same_records(items_[i].get(), o.items_[i].get())) return false;
  return true;
}

// --- records ----------------------------------------------------------------

PlayerSaveData::PlayerSaveData(std::string last_point) : LastPoint(std::move(last_point)) {}
PlayerSaveData::PlayerSaveData(std::string last_point, std::string animator)
    : LastPoint(std::move(last_point)), Animator(std::move(animator)) {}
// Takes the animator before the side, while the four-argument constructor takes the side first.
// All are strings, so swapped arguments still compile.
PlayerSaveData::PlayerSaveData(std::string last_point, std::string animator, std::string last_side)
    : LastPoint(std::move(last_point)), LastSide(std::move(last_side)), Animator(std::move(animator)) {}
PlayerSaveData::PlayerSaveData(std::vector<SaveText> inventory, std::string last_point, std::string last_side,
                               std::string animator)
    : Inventory(std::move(inventory)),
      LastPoint(std::move(last_point)),
      LastSide(std::move(last_side)),
      Animator(std::move(animator)) {}

std::string PlayerSaveData::ToString() const {
  std::string inv;
  // A missing inventory prints as [null] and an empty one as [].
  if (!Inventory) inv = "null";
  for (std::size_t i = 0; Inventory && i < Inventory->size(); ++i)
    inv += (i ? ", " : "") + text_or_null((*Inventory)[i]);
  return "Inventory: [" + inv + "] LastPoint: " + text_or_null(LastPoint) + " LastSide: " + text_or_null(LastSide) +
         " Animator: " + text_or_null(Animator);
}

bool PlayerSaveData::operator==(const PlayerSaveData& o) const {
  return Inventory == o.Inventory && LastPoint == o.LastPoint && LastSide == o.LastSide && Animator == o.Animator;
}

std::string SceneSaveData::ToString() const {
  std::string s = "SceneIndex: " + std::to_string(SceneIndex) + " ObjectStates: ";
  if (!ObjectStates) return s + "null";
  s += "{";
  bool first = true;
  for (const auto& e : *ObjectStates) {
    s += (first ? "" : ", ") + e.key + ": " + text_or_null(e.value);
    first = false;
  }
  return s + "}";
}

bool SceneSaveData::operator==(const SceneSaveData& o) const {
  return SceneIndex == o.SceneIndex && ObjectStates == o.ObjectStates;
}

// The shorter constructors all end in the one with three arguments. Where no player is given a new
// empty record is made, but a null passed in stays null.
GameProgressData::GameProgressData() : GameProgressData(std::make_shared<PlayerSaveData>(), SceneList{}, 0) {}
GameProgressData::GameProgressData(std::shared_ptr<PlayerSaveData> player)
    : GameProgressData(std::move(player), SceneList{}, 0) {}
GameProgressData::GameProgressData(SceneList scenes)
    : GameProgressData(std::make_shared<PlayerSaveData>(), std::move(scenes), 0) {}
GameProgressData::GameProgressData(std::shared_ptr<PlayerSaveData> player, SceneList scenes)
    : GameProgressData(std::move(player), std::move(scenes), 0) {}
GameProgressData::GameProgressData(std::shared_ptr<PlayerSaveData> player, SceneList scenes, int last_scene)
    : ScenesProgress(std::move(scenes)), PlayerProgress(std::move(player)), LastScene(last_scene) {}

std::string GameProgressData::ToString() const {
  std::string s = "LastScene: " + std::to_string(LastScene) + "\nPlayerProgress: \n";
  s += PlayerProgress ? PlayerProgress->ToString() : std::string("null");
  s += "\nScenesProgress: ";
  if (!ScenesProgress) return s + "\nnull";
  for (auto& scene : *ScenesProgress) s += "\n" + (scene ? scene->ToString() : std::string("null"));
  return s;
}

bool GameProgressData::operator==(const GameProgressData& o) const {
  // Compares what the player records hold, so two separate but equal records match.
  return LastScene == o.LastScene && same_records(PlayerProgress.get(), o.PlayerProgress.get()) &&
         ScenesProgress == o.ScenesProgress;
}

// Two nulls are equal, a null and a record are not. Otherwise the run-time type of a picks the
// comparison, and b must be of that type too.
bool same_records(const Save* a, const Save* b) {
  if (!a || !b) return a == b;
  if (auto* x = dynamic_cast<const GameProgressData*>(a)) {
    auto* y = dynamic_cast<const GameProgressData*>(b);
    return y && *x == *y;
  }
  if (auto* x = dynamic_cast<const PlayerSaveData*>(a)) {
    auto* y = dynamic_cast<const PlayerSaveData*>(b);
    return y && *x == *y;
  }
  if (auto* x = dynamic_cast<const SceneSaveData*>(a)) {
    auto* y = dynamic_cast<const SceneSaveData*>(b);
    return y && *x == *y;
  }
  // A record type without a branch above ends here and is unequal even to itself, so a new type
  // needs its own branch.
  return false;
}

}  // namespace lantern
