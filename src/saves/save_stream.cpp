/*
 * Reads and writes save records in the binary serialization format of .NET. For reading, Parser
 * checks the bytes and lays the object graph out in flat tables of nodes and values; Builder then
 * starts at the root node and makes records from what it reaches, checking kinds, roles and the
 * total expansion. For writing, Writer emits the root and then works through a queue of the
 * objects referred to so far. Nodes, member names and texts are views or offsets into the input,
 * so the input must outlive both reading steps. Working memory is kept per thread between calls.
 */
#include "saves/save_stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "saves/text_hash.h"

namespace lantern::save_stream {
namespace {

// Record, member-type and primitive-type codes of the format.
enum Rec : std::uint8_t {
  kHeader = 0,
  kClassWithId = 1,
  kSystemClassWithMembers = 2,
  kClassWithMembers = 3,
  // The "AndTypes" forms give a type for each member; in the two forms without them every member
  // value is read as a full record.
  kSystemClassWithMembersAndTypes = 4,
  kClassWithMembersAndTypes = 5,
  kObjectString = 6,
  kBinaryArray = 7,
  kMemberPrimitiveTyped = 8,
  kMemberReference = 9,
  kObjectNull = 10,
  kMessageEnd = 11,
  kLibrary = 12,
  // The run length takes one byte here and four bytes in kNullMultiple.
  kNullMultiple256 = 13,
  kNullMultiple = 14,
  kArraySinglePrimitive = 15,
  kArraySingleObject = 16,
  kArraySingleString = 17,
};
// Types of class members and array elements. Only kPrimitive values lie bare in the stream; the
// others are records with their own leading code. additional_info() reads what a type carries
// behind its code.
enum BType : std::uint8_t {
  kPrimitive = 0,
  kString = 1,
  kObject = 2,
  kSystemClass = 3,
  kClass = 4,
  kObjectArray = 5,
  kStringArray = 6,
  kPrimitiveArray = 7,
};
enum Prim : std::uint8_t {
  kBoolean = 1,
  kByte = 2,
  kChar = 3,
  // The numbering skips 4, and valid_prim() refuses that code.
  kDecimal = 5,
  kDouble = 6,
  kInt16 = 7,
  kInt32 = 8,
  kInt64 = 9,
  kSByte = 10,
  kSingle = 11,
  kTimeSpan = 12,
  kDateTime = 13,
  kUInt16 = 14,
  kUInt32 = 15,
  kUInt64 = 16,
};

// What a class in the stream may be. role_of() refuses other names while parsing, so a foreign
// class fails the whole stream even when nothing refers to it.
enum class Role : std::uint8_t { Progress, Player, Scene, List, Map, Pair, Comparer };
const char* role_name(Role r) {
  switch (r) {
    case Role::Progress: return "GameProgressData";
    case Role::Player: return "PlayerSaveData";
    case Role::Scene: return "SceneSaveData";
    case Role::List: return "list";
    case Role::Map: return "dictionary";
    case Role::Pair: return "key-value pair";
    case Role::Comparer: return "comparer";
  }
  return "?";
}

// Bounds the mutual recursion of object(), class_values(), record_elements() and record_value(),
// so that deep nesting cannot use up the stack. A record at depth 64 is still read, one at 65 is
// refused. References do not count, as they are not followed while parsing.
constexpr int kMaxDepth = 64;

struct FormatError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn, gnu::cold, gnu::noinline]] void refuse(const std::string& why) { throw FormatError(why); }

// A name taken from the stream, fit for a message.
std::string printable(std::string_view s) {
  // Cuts the name at 96 bytes and shows control characters as '?', so a name of 100 bytes gives 96
  // characters and "...".
  std::string out;
  for (char c : s.substr(0, 96)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (s.size() > 96) out += "...";
  return out;
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Which of the accepted classes a stored class name is. The generic argument
// part is not compared: other implementations write other strings there.
Role role_of(std::string_view name) {
  if (name == "GameProgressData") return Role::Progress;
  if (name == "PlayerSaveData") return Role::Player;
  if (name == "SceneSaveData") return Role::Scene;
  // Cuts the name at the first '`' or '['. "System.Collections.Generic.List`1[[X]]" leaves
  // "System.Collections.Generic.List" and counts as generic because the base is shorter than the
  // name. With neither character present, find_first_of() gives npos, the base is the whole name
  // and the generic roles cannot match.
  const std::string_view base = name.substr(0, name.find_first_of("`["));
  const bool generic = base.size() < name.size();
  if (generic && base == "System.Collections.Generic.List") return Role::List;
  if (generic && base == "System.Collections.Generic.Dictionary") return Role::Map;
  if (generic && base == "System.Collections.Generic.KeyValuePair") return Role::Pair;
  // Comparers are accepted by shape, since the map code never looks into the one it finds.
  if (starts_with(base, "System.") && ends_with(base, "Comparer")) return Role::Comparer;
  refuse("the stream holds class '" + printable(name) + "', which is not save data");
}

// Eight bytes: a stream holds about one per ten of its bytes.
struct Value {
  // Null is the default kind: a null is answered by leaving a newly made Value as it is.
  enum Kind : std::uint8_t { Null, Nulls, Prim, Ref };
  std::int32_t i = 0;  // Nulls: count; Prim: integer value (0 for the kinds not kept); Ref: object id, node index once parsed
  Kind kind = Null;
  std::uint8_t prim = 0;
  bool defined = false;  // Ref to a record written in place, so known to exist
};

// The layout one class record gives, shared by the later records that refer to it. `types` and
// `prims` run parallel to `members` and stay empty when the record carried no types.
struct Meta {
  std::string_view name;
  Role role;
  bool typed = false;
  std::vector<std::string_view> members;
  std::vector<std::uint8_t> types;  // typed only
  std::vector<std::uint8_t> prims;  // primitive code for kPrimitive members
};

// Small, as a stream holds one per object.
struct Node {
  enum Kind : std::uint8_t { Class, Array, String, PrimitiveArray };
  Kind kind = Class;
  std::uint32_t first = 0, count = 0;  // values in the pool; strings: their bytes in the stream
  // Which meaning holds depends on `kind`, so check the kind before calling meta() or length().
  std::uint32_t meta_or_length = 0;    // classes: their class data; arrays: their length
  std::uint32_t meta() const { return meta_or_length; }
  std::int32_t length() const { return static_cast<std::int32_t>(meta_or_length); }
};

// Working tables a thread keeps between calls, so a save read or written
// again reuses their memory instead of touching fresh pages each time. Tables
// that grew past kKeepBytes (a hostile or huge stream) are given back.
constexpr std::size_t kKeepBytes = std::size_t{4} << 20;

// Swaps the kept memory in and empties it, so the capacity survives and the old contents do not.
// `into` is expected to be empty, which leaves `kept` without memory; a second table opened on the
// same thread meanwhile starts with its own.
template <class T>
void take(std::vector<T>& kept, std::vector<T>& into) {
  into.swap(kept);
  into.clear();
}
template <class T>
void give_back(std::vector<T>& used, std::vector<T>& kept) {
  used.clear();
  // Of the two blocks the larger is kept, unless it is above the limit: for 32-bit entries that is
  // 1048576 of them. The block not kept is freed with its vector.
  if (used.capacity() * sizeof(T) <= kKeepBytes && used.capacity() > kept.capacity()) kept.swap(used);
}

// A table of plain rows filled front to back, whose appends stay a store
// and a count: its room grows (doubling) only when used up. Rows are
// written before they are read, so room is never cleared or constructed.
struct FreeRoom {
  void operator()(void* p) const { std::free(p); }
};
template <class T>
class Rows {
  // Rows are moved with memcpy and never constructed or destroyed one by one, which only such
  // types allow.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  struct Room {
    std::unique_ptr<T, FreeRoom> data;
    std::size_t capacity = 0;
  };
  // Takes the room over and marks it as empty. capacity_ is read in the initializer list, before
  // the body sets the kept capacity to 0, so that a second table on the same Room would allocate
  // for itself.
  explicit Rows(Room& kept) : kept_(kept), data_(std::move(kept.data)), capacity_(kept.capacity) { kept.capacity = 0; }
  ~Rows() {
    if (capacity_ * sizeof(T) <= kKeepBytes && capacity_ > kept_.capacity) {
      kept_.data = std::move(data_);
      kept_.capacity = capacity_;
    }
  }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  std::size_t size() const { return size_; }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  T& operator[](std::size_t i) { return data_.get()[i]; }
  const T& operator[](std::size_t i) const { return data_.get()[i]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }
  void reserve(std::size_t n) {
    if (n > capacity_) regrow(n);
  }
  // Adds n rows for the caller to write; answers the index of the first.
  std::size_t extend(std::size_t n) {
    // Doubling keeps repeated appends cheap, and the second term serves large requests: with a
    // capacity of 64, 60 rows in use and 10 wanted, the table grows to 128. Growing moves the
    // rows, so references into the table end here. The new rows hold no defined values until the
    // caller writes them.
    if (capacity_ - size_ < n) regrow(std::max(2 * capacity_, size_ + n));
    const std::size_t first = size_;
    size_ += n;
    return first;
  }
  // `row` must not lie in this same table: extend() may free the old room before the row is
  // copied. The callers pass local copies.
  void push_back(const T& row) {
    const std::size_t at = extend(1);  // may move the rows
    data_.get()[at] = row;
  }
  void shrink_to(std::size_t n) { size_ = n; }

 private:
  [[gnu::noinline]] void regrow(std::size_t capacity) {
    // At least 64 rows, so a small table does not regrow at every step from 1 upwards.
    capacity = std::max<std::size_t>(capacity, 64);
    if (capacity > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    std::unique_ptr<T, FreeRoom> grown(static_cast<T*>(std::malloc(capacity * sizeof(T))));
    if (!grown) throw std::bad_alloc();
    // Skipped for an empty table, whose data pointer may be null.
    if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  Room& kept_;
  std::unique_ptr<T, FreeRoom> data_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
};

struct ReadTables {
  Rows<Node>::Room nodes;
  Rows<Value>::Room pool, stack;
  std::vector<std::uint32_t> dense, class_dense;
  std::vector<std::uint8_t> seen;
};
// One set per thread, so readers on different threads need no lock.
thread_local ReadTables t_read;

// First step of reading. parse() is called once; the accessors that take or follow references are
// valid only after it has returned, because until then a reference may still hold an object id
// instead of a node index. The tables do not grow after that, so pointers to nodes and values stay
// good while the Parser lives.
class Parser {
 public:
  explicit Parser(std::string_view in) : begin_(in.data()), p_(in.data()), end_(in.data() + in.size()) {
    take(t_read.dense, dense_);
    take(t_read.class_dense, class_dense_);
    // First guesses at the table sizes: a stream of 16000 bytes starts with room for 2000 values
    // and 1000 nodes. The tables still grow when a stream needs more.
    pool_.reserve(in.size() / 8);
    nodes_.reserve(in.size() / 16);
  }
  ~Parser() {
    give_back(dense_, t_read.dense);
    give_back(class_dense_, t_read.class_dense);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  void parse() {
    // The length is tested first so that an empty input gets this message and not the one about a
    // stream cut short.
    if (left() == 0 || u8() != kHeader) refuse("not a save stream: it does not start with a serialization header");
    root_ = i32();
    i32();  // header id
    // The declarators of one declaration are evaluated from left to right, so major is read before
    // minor.
    const std::int32_t major = i32(), minor = i32();
    if (major != 1 || minor != 0) refuse("unsupported stream version " + std::to_string(major) + "." + std::to_string(minor));
    for (;;) {
      if (left() == 0) refuse("the stream ends before its message-end record");
      const std::uint8_t t = u8();
      if (t == kMessageEnd) break;
      if (t == kLibrary) library();
      else object(t, 0);
    }
    if (left() != 0) fail("data after the message-end record");
    // From here on a reference holds the index of the node it names.
    for (auto& v : pool_) {
      // References may point forward, so those still open are tied to their nodes only now that
      // every object is known. If object 7 became node 3, a waiting reference changes from i = 7
      // to i = 3. unsettled_ counts the open ones and ends the walk once the last is tied.
      if (unsettled_ == 0) break;
      if (v.kind != Value::Ref || v.defined) continue;
      --unsettled_;
      const Node* n = find(static_cast<std::int32_t>(v.i));
      if (!n) refuse("reference to object " + std::to_string(v.i) + ", which the stream does not hold");
      v.i = static_cast<std::int32_t>(n - nodes_.data());
      v.defined = true;
    }
    // root() dereferences the result of find() unchecked and relies on this test.
    if (!find(root_)) refuse("the root object " + std::to_string(root_) + " is not in the stream");
  }

  const Node& root() const { return *find(root_); }
  // The node a reference names, once the stream is parsed.
  const Node& node(const Value& ref) const { return nodes_[static_cast<std::size_t>(ref.i)]; }
  // Only for class nodes: in an array node the same field holds the length.
  const Meta& meta(const Node& n) const { return metas_[n.meta()]; }
  std::string_view text(const Node& n) const { return {begin_ + n.first, n.count}; }
  std::size_t node_count() const { return nodes_.size(); }
  const Node* find(std::int32_t id) const {
    if (id > 0 && static_cast<std::size_t>(id) < dense_.size()) return dense_[static_cast<std::size_t>(id)] ? &nodes_[dense_[static_cast<std::size_t>(id)] - 1] : nullptr;
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : &nodes_[it->second];
  }
  const Value& value(std::uint32_t i) const { return pool_[i]; }
  std::uint32_t index_of(const Value& v) const { return static_cast<std::uint32_t>(&v - pool_.data()); }

 private:
  [[noreturn, gnu::cold, gnu::noinline]] void fail(const std::string& why) const {
    // The position is that of the cursor, which usually stands just behind the bytes that were at
    // fault.
    refuse(why + " (byte " + std::to_string(p_ - begin_) + ")");
  }
  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
  [[gnu::always_inline]] void need(std::size_t n) const {
    if (left() < n) fail("the stream is cut short");
  }
  [[gnu::always_inline]] std::uint8_t u8() {
    need(1);
    return static_cast<std::uint8_t>(*p_++);
  }
  [[gnu::always_inline]] std::int32_t i32() {
    need(4);
    std::uint32_t v;
    // Copied through memcpy because fields lie at arbitrary offsets and p_ need not be aligned.
    std::memcpy(&v, p_, 4);  // little-endian on every target we build for
    p_ += 4;
    return static_cast<std::int32_t>(v);
  }
  std::int32_t count() {
    const std::int32_t n = i32();
    // Callers cast the result to an unsigned type, where a negative count would turn into a huge
    // one.
    if (n < 0) fail("negative count " + std::to_string(n));
    return n;
  }
  [[gnu::always_inline]] std::string_view lps() {
    std::uint32_t len = 0;
    // At the end of the input the other branch is taken, and its u8() reports the cut.
    if (p_ != end_ && !(*p_ & 0x80)) {
      len = static_cast<std::uint8_t>(*p_++);  // the common one-byte length
    } else {
      for (int shift = 0;; shift += 7) {
        // Lengths come in groups of 7 bits, lowest first, with the top bit set while more follow:
        // the bytes 0xAC 0x02 give 44 + 2 * 128 = 300.
        const std::uint8_t b = u8();
        // The fifth byte may add only three bits, which keeps the length at 2147483647 or below.
        // The test also refuses a set top bit there, so the loop ends after five bytes at the
        // latest.
        if (shift == 28 && b > 0x07) fail("string length out of range");
        len |= static_cast<std::uint32_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) break;
      }
    }
    need(len);
    std::string_view s(p_, len);
    p_ += len;
    return s;
  }

  // Writers number objects 1, 2, 3...: those ids index a table; others
  // (negative, or beyond anything the stream could hold) go to a map.
  // Answers the node's index.
  [[gnu::always_inline]] std::uint32_t define(std::int32_t id, Node n) {
    if (id == 0) fail("object id 0");
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    bool fresh;
    // An id up to the stream's length in bytes covers plain numbering and bounds what the table
    // can cost: in a stream of 1000 bytes, id 2000000000 goes to the map instead of asking for a
    // table of that size.
    if (id > 0 && static_cast<std::size_t>(id) <= static_cast<std::size_t>(end_ - begin_)) {
      const auto at = static_cast<std::size_t>(id);
      if (at >= dense_.size()) dense_.resize(std::max(at + 1, dense_.size() * 2), 0);
      fresh = dense_[at] == 0;
      // Stored plus one, so the zeros that resize() fills in mean "not defined".
      if (fresh) dense_[at] = index + 1;
    } else {
      fresh = ids_.emplace(id, index).second;
    }
    if (!fresh) fail("object id " + std::to_string(id) + " is defined twice");
    nodes_.push_back(n);
    return index;
  }

  // Answers the meta index plus one, or 0 when the id has no class data; callers test for 0 and
  // subtract one.
  std::uint32_t class_of(std::int32_t id) const {
    if (id > 0 && static_cast<std::size_t>(id) < class_dense_.size()) return class_dense_[static_cast<std::size_t>(id)];
    auto it = class_ids_.find(id);
    return it == class_ids_.end() ? 0 : it->second;
  }

  // Only the id matters: class_record() checks that a class names a library given before it.
  void library() {
    const std::int32_t id = i32();
    lps();  // library names are not compared
    libraries_.insert(id);
  }

  bool valid_prim(std::uint8_t p) const { return p >= kBoolean && p <= kUInt64 && p != 4; }

  // Reads past one bare value. The records need nothing but 32-bit integers, so for most other
  // kinds the bytes are checked for length and skipped, and the code in `prim` lets Builder tell a
  // real integer from a skipped value.
  Value primitive(std::uint8_t prim) {
    Value v;
    v.kind = Value::Prim;
    v.prim = prim;
    switch (prim) {
      case kBoolean: case kByte: case kSByte: v.i = u8(); break;
      case kInt16: case kUInt16: need(2); p_ += 2; break;
      case kInt32: v.i = i32(); break;
      case kUInt32: case kSingle: need(4); p_ += 4; break;
      case kInt64: case kUInt64: case kDouble: case kTimeSpan: case kDateTime: need(8); p_ += 8; break;
      case kDecimal: lps(); break;
      case kChar: {
        const std::uint8_t lead = u8();
        // A character is stored as UTF-8, and its first byte tells how many follow: 0xE2 announces
        // two more.
        const int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
        need(static_cast<std::size_t>(extra));
        p_ += extra;
        break;
      }
      default: fail("unknown primitive type " + std::to_string(prim));
    }
    return v;
  }

  // Must run once for each type, in the order of the types: the extra data lies end to end, and
  // missing one would shift everything after it.
  void additional_info(std::uint8_t bt, std::uint8_t* prim) {
    switch (bt) {
      case kPrimitive: case kPrimitiveArray: {
        const std::uint8_t p = u8();
        if (!valid_prim(p)) fail("unknown primitive type " + std::to_string(p));
        if (prim) *prim = p;
        break;
      }
      case kSystemClass: lps(); break;
      case kClass: lps(); i32(); break;
      case kString: case kObject: case kObjectArray: case kStringArray: break;
      default: fail("unknown member type " + std::to_string(bt));
    }
  }

  // The forms nearly every value takes (a string record, a reference, a
  // null) read straight from the buffer. False, with nothing read, for any
  // other form or where a check would fail: the general way then reads it
  // and reports the fault exactly as it would have.
  [[gnu::always_inline]] bool quick_value(int depth, Value& v) {
    const std::size_t room = left();
    if (room == 0) return false;
    const auto t = static_cast<std::uint8_t>(*p_);
    if (t == kMemberReference && room >= 5) {
      std::int32_t id;
      std::memcpy(&id, p_ + 1, 4);
      // Left to record_value(), which reads the same bytes again and reports the fault.
      if (id == 0) return false;
      p_ += 5;
      v.kind = Value::Ref;
      v.i = id;
      // Most references point back at a text already read: settled now.
      if (id > 0 && static_cast<std::size_t>(id) < dense_.size() && dense_[static_cast<std::size_t>(id)]) {
        v.i = static_cast<std::int32_t>(dense_[static_cast<std::size_t>(id)] - 1);
        v.defined = true;
      } else {
        ++unsettled_;
      }
      return true;
    }
    if (t == kObjectString && room >= 6 && depth + 1 <= kMaxDepth) {
      const auto len = static_cast<std::uint8_t>(p_[5]);
      // A set top bit means the length goes on in further bytes, which lps() handles; a text
      // longer than the rest of the buffer also goes the general way. The 6 stands for the code,
      // the 4 bytes of the id and the one length byte.
      if ((len & 0x80) || room - 6 < len) return false;
      std::int32_t id;
      std::memcpy(&id, p_ + 1, 4);
      Node n;
      n.kind = Node::String;
      n.first = static_cast<std::uint32_t>(p_ + 6 - begin_);
      n.count = len;
      // The cursor moves before define() is called, so an error about a repeated id names the same
      // byte as on the general way.
      p_ += 6 + len;
      v.kind = Value::Ref;
      v.i = static_cast<std::int32_t>(define(id, n));
      v.defined = true;
      return true;
    }
    if (t == kObjectNull) {
      ++p_;
      return true;
    }
    return false;
  }

  // A class record that reuses earlier class data, read straight from the
  // buffer as quick_value reads its values.
  [[gnu::always_inline]] bool quick_instance(int depth, Value& v) {
    // Nine bytes: the code, the object's id and the id of the record that gave the class data. Up
    // to the cursor's move below nothing is changed, so a false answer leaves both the stream and
    // `v` untouched; after it, faults are thrown by class_values().
    if (left() < 9 || static_cast<std::uint8_t>(*p_) != kClassWithId || depth + 1 > kMaxDepth) return false;
    std::int32_t id, meta_id;
    std::memcpy(&id, p_ + 1, 4);
    std::memcpy(&meta_id, p_ + 5, 4);
    const std::uint32_t meta = class_of(meta_id);
    if (!meta) return false;
    p_ += 9;
    v.kind = Value::Ref;
    v.i = static_cast<std::int32_t>(class_values(id, meta - 1, depth + 1));
    v.defined = true;
    return true;
  }

  // A value that is written as a record: a member of a non-primitive type or
  // an element of an object or string array.
  Value record_value(int depth, bool in_array) {
    // Loops because a library record may stand in front of the value it belongs to; it is noted,
    // and the next code is read.
    for (;;) {
      const std::uint8_t t = u8();
      Value v;
      switch (t) {
        case kLibrary: library(); continue;
        case kObjectNull: return v;
        case kNullMultiple256: case kNullMultiple: {
          // A member has room for exactly one value, so only arrays can take a run.
          if (!in_array) fail("a run of nulls outside an array");
          v.kind = Value::Nulls;
          v.i = t == kNullMultiple256 ? u8() : count();
          // A run of zero would add a stored value that fills no element.
          if (v.i == 0) fail("an empty run of nulls");
          return v;
        }
        case kMemberReference:
          v.kind = Value::Ref;
          v.i = i32();
          if (v.i == 0) fail("reference to object id 0");
          // Each reference left open has to be counted here and in quick_value(): parse() stops
          // settling when the count reaches zero, and one not counted could keep its raw id.
          ++unsettled_;
          return v;
        case kMemberPrimitiveTyped: {
          const std::uint8_t p = u8();
          if (!valid_prim(p)) fail("unknown primitive type " + std::to_string(p));
          return primitive(p);
        }
        case kObjectString:  // the most common record, taken without the general dispatch
          if (depth + 1 > kMaxDepth) fail("objects nested too deeply");
          v.kind = Value::Ref;
          v.i = static_cast<std::int32_t>(string_record());
          v.defined = true;
          return v;
        default:
          v.kind = Value::Ref;
          v.i = static_cast<std::int32_t>(object(t, depth + 1));
          v.defined = true;
          return v;
      }
    }
  }

  [[gnu::always_inline]] std::uint32_t string_record() {
    const std::int32_t id = i32();
    Node n;
    n.kind = Node::String;
    const std::string_view text = lps();
    n.first = static_cast<std::uint32_t>(text.data() - begin_);
    n.count = static_cast<std::uint32_t>(text.size());
    return define(id, n);
  }

  // Answers the node's index.
  std::uint32_t object(std::uint8_t t, int depth) {
    if (depth > kMaxDepth) fail("objects nested too deeply");
    switch (t) {
      case kClassWithId: {
        // As with the version numbers, the declarators are read in order: the object's own id
        // first, then the id of the class data.
        const std::int32_t id = i32(), meta_id = i32();
        const std::uint32_t meta = class_of(meta_id);
        if (!meta) fail("a class record refers to class data the stream has not given");
        return class_values(id, meta - 1, depth);
      }
      case kSystemClassWithMembers: return class_record(false, false, depth);
      case kClassWithMembers: return class_record(false, true, depth);
      case kSystemClassWithMembersAndTypes: return class_record(true, false, depth);
      case kClassWithMembersAndTypes: return class_record(true, true, depth);
      case kObjectString: return string_record();
      case kArraySinglePrimitive: {
        const std::int32_t id = i32();
        const std::int32_t length = count();
        const std::uint8_t p = u8();
        if (!valid_prim(p)) fail("unknown primitive type " + std::to_string(p));
        return primitive_elements(id, length, p);
      }
      case kArraySingleObject: case kArraySingleString: {
        // Read in a statement of its own, because the order in which function arguments are
        // evaluated is not fixed and count() below moves the same cursor.
        const std::int32_t id = i32();
        return record_elements(id, count(), depth);
      }
      case kBinaryArray: {
        const std::int32_t id = i32();
        const std::uint8_t shape = u8();
        const std::int32_t rank = i32();
        if (shape > 5) fail("unknown array shape " + std::to_string(shape));
        if (shape == 2 || shape == 5 || rank != 1) fail("a multi-dimensional array, which is not save data");
        const std::int32_t length = count();
        // With a rank of 1 there is a single lower bound. It is read to keep the cursor right and
        // then dropped, so elements are counted from zero.
        if (shape == 3 || shape == 4) i32();  // lower bound
        const std::uint8_t bt = u8();
        std::uint8_t prim = 0;
        additional_info(bt, &prim);
        return bt == kPrimitive ? primitive_elements(id, length, prim) : record_elements(id, length, depth);
      }
      default: fail("unexpected record type " + std::to_string(t));
    }
  }

  std::uint32_t class_record(bool typed, bool has_library, int depth) {
    const std::int32_t id = i32();
    Meta m;
    m.name = lps();
    m.role = role_of(m.name);
    m.typed = typed;
    const std::int32_t n = count();
    // Each member name takes at least its length byte, so a count above the bytes left cannot be
    // true. Checking it first keeps reserve() from being asked for a huge block.
    if (static_cast<std::size_t>(n) > left()) fail("member count " + std::to_string(n) + " exceeds the stream");
    m.members.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) m.members.push_back(lps());
    if (typed) {
      need(static_cast<std::size_t>(n));
      m.types.assign(p_, p_ + n);
      p_ += n;
      m.prims.assign(static_cast<std::size_t>(n), 0);
      for (std::int32_t i = 0; i < n; ++i) {
        if (m.types[static_cast<std::size_t>(i)] > kPrimitiveArray) fail("unknown member type");
        additional_info(m.types[static_cast<std::size_t>(i)], &m.prims[static_cast<std::size_t>(i)]);
      }
    }
    // Only the forms for non-system classes carry a library id, and it comes after the types'
    // extra data.
    if (has_library && !libraries_.count(i32())) fail("a class record names a library the stream has not given");
    const auto meta = static_cast<std::uint32_t>(metas_.size());
    metas_.push_back(std::move(m));
    // The class data is registered before the values are read, so a record nested in them can
    // already refer to it.
    if (id > 0 && static_cast<std::size_t>(id) <= static_cast<std::size_t>(end_ - begin_)) {
      const auto at = static_cast<std::size_t>(id);
      if (at >= class_dense_.size()) class_dense_.resize(std::max(at + 1, class_dense_.size() * 2), 0);
      class_dense_[at] = meta + 1;
    } else {
      class_ids_[id] = meta + 1;
    }
    return class_values(id, meta, depth);
  }

  std::uint32_t class_values(std::int32_t id, std::uint32_t meta, int depth) {
    const std::size_t n = metas_[meta].members.size();
    // Even the shortest value takes one byte, so this bounds the pool growth below by the size of
    // the stream.
    if (n > left()) fail("member values exceed the stream");
    Node node;
    node.kind = Node::Class;
    node.meta_or_length = meta;
    node.first = static_cast<std::uint32_t>(pool_.size());
    node.count = static_cast<std::uint32_t>(n);
    // The values' places come first, those of records nested in them after.
    pool_.extend(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Meta& m = metas_[meta];  // nested records may add metas
      Value v;
      if (m.typed && m.types[i] == kPrimitive) v = primitive(m.prims[i]);
      else if (!quick_value(depth, v)) v = record_value(depth, false);
      // Addressed through the pool again on each pass: reading the value may have grown the pool
      // and moved its rows.
      pool_[node.first + i] = v;
    }
    // The node is defined after its members. A record nested in it that refers back to it
    // therefore finds no node yet, and that reference waits for the end of parse().
    return define(id, node);
  }

  // Checks and skips the elements; the node keeps only their number. Its kind differs from
  // Node::Array, so Builder refuses such an array where it expects records.
  std::uint32_t primitive_elements(std::int32_t id, std::int32_t length, std::uint8_t prim) {
    std::size_t size = 0;
    switch (prim) {
      case kBoolean: case kByte: case kSByte: size = 1; break;
      case kInt16: case kUInt16: size = 2; break;
      case kInt32: case kUInt32: case kSingle: size = 4; break;
      case kInt64: case kUInt64: case kDouble: case kTimeSpan: case kDateTime: size = 8; break;
      default: break;  // variable size: one at a time
    }
    if (size) {
      // Dividing what is left avoids a product that could overflow.
      if (static_cast<std::size_t>(length) > left() / size) fail("array length " + std::to_string(length) + " exceeds the stream");
      p_ += static_cast<std::size_t>(length) * size;
    } else {
      // A character or a decimal takes at least one byte, so the bytes left bound the number of
      // rounds.
      if (static_cast<std::size_t>(length) > left()) fail("array length " + std::to_string(length) + " exceeds the stream");
      for (std::int32_t i = 0; i < length; ++i) primitive(prim);
    }
    Node n;
    n.kind = Node::PrimitiveArray;
    n.meta_or_length = static_cast<std::uint32_t>(length);
    return define(id, n);
  }

  std::uint32_t record_elements(std::int32_t id, std::int32_t length, int depth) {
    // Runs of nulls are kept as runs, so a long array of nulls costs nothing.
    // Elements gather on a stack shared with the arrays nested in them.
    const std::size_t base = scratch_.size();
    std::int64_t filled = 0;
    // `filled` counts elements and the stack counts stored values, which differ when runs occur.
    // An array of length 4 holding one scene and a run of three nulls ends with filled = 4 and two
    // stored values.
    while (filled < length) {
      Value v;
      if (!quick_instance(depth, v) && !quick_value(depth, v)) v = record_value(depth, true);
      if (v.kind == Value::Nulls) {
        // With length 10 and 4 elements filled, a run of 8 is refused because only 6 places are
        // left.
        if (v.i > length - filled) fail("a run of nulls overruns its array");
        filled += v.i;
      } else {
        ++filled;
      }
      scratch_.push_back(v);
    }
    Node n;
    n.kind = Node::Array;
    n.meta_or_length = static_cast<std::uint32_t>(length);
    n.first = static_cast<std::uint32_t>(pool_.size());
    n.count = static_cast<std::uint32_t>(scratch_.size() - base);
    // An array's values must lie side by side in the pool, but nested records add their own values
    // there while the elements are read. That is why they are gathered on the stack and moved over
    // in one block at the end.
    const std::size_t at = pool_.extend(n.count);
    if (n.count) std::memcpy(&pool_[at], &scratch_[base], n.count * sizeof(Value));
    // Drops only this array's part; what an enclosing array has gathered lies below `base` and
    // stays.
    scratch_.shrink_to(base);
    return define(id, n);
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::int32_t root_ = 0;
  std::size_t unsettled_ = 0;  // references not yet tied to their node
  Rows<Node> nodes_{t_read.nodes};
  std::vector<Meta> metas_;
  Rows<Value> pool_{t_read.pool};
  Rows<Value> scratch_{t_read.stack};
  std::vector<std::uint32_t> dense_;  // id -> node index + 1
  std::unordered_map<std::int32_t, std::uint32_t> ids_;
  std::vector<std::uint32_t> class_dense_;  // class record id -> meta + 1, as dense_
  std::unordered_map<std::int32_t, std::uint32_t> class_ids_;
  std::unordered_set<std::int32_t> libraries_;
};

// Turns the parsed graph into records, checking every value's kind.
class Builder {
 public:
  // Both budgets grow with the input and have a fixed part for small streams that share a lot. An
  // input of 100000 bytes gets 1600000 + 1048576 = 2648576 units for budget_ and 6400000 + 1048576
  // = 7448576 for copies_budget_.
  Builder(const Parser& p, std::size_t input_size)
      : p_(p),
        budget_(16 * input_size + (std::size_t{1} << 20)),
        copies_budget_(64 * input_size + (std::size_t{1} << 20)),
        texts_seen_(take_seen(p.node_count())) {}
  ~Builder() { give_back(texts_seen_, t_read.seen); }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  // The node must be a class node. For the helper roles, such as a list or a map, the answer is
  // null, which read() reports as a root that is no save record.
  std::shared_ptr<Save> root(const Node& n) {
    switch (p_.meta(n).role) {
      case Role::Progress: return progress(n);
      case Role::Player: return player(n);
      case Role::Scene: return scene(n);
      default: return nullptr;
    }
  }

 private:
  static std::vector<std::uint8_t> take_seen(std::size_t n) {
    std::vector<std::uint8_t> seen;
    take(t_read.seen, seen);
    // The memory may carry marks from an earlier stream, so every flag is set back to zero.
    seen.assign(n, 0);
    return seen;
  }

  // References to one record share it; everything else is copied, so the
  // copies are paid for against a budget that hostile sharing cannot beat.
  void charge(std::size_t n) {
    // Compared before subtracting, as the unsigned budget would wrap around to a huge value.
    if (n > budget_) refuse("the stream expands far beyond its size");
    budget_ -= n;
  }

  // Finds a member's value by name, so the order of members in the stream does not matter. The
  // scan goes on after a hit in order to refuse a name given twice. With `required` set the result
  // is never null, and callers dereference it directly.
  const Value* member(const Node& n, std::string_view name, bool required) const {
    const Meta& m = p_.meta(n);
    const Value* found = nullptr;
    for (std::size_t i = 0; i < m.members.size(); ++i) {
      if (m.members[i] != name) continue;
      if (found) refuse(std::string(role_name(m.role)) + " has member " + std::string(name) + " twice");
      found = &p_.value(n.first + static_cast<std::uint32_t>(i));
    }
    if (!found && required) refuse(std::string(role_name(m.role)) + " has no member " + std::string(name));
    return found;
  }

  // Where a pair class keeps its key and value, looked up once per class.
  struct PairMembers {
    std::uint32_t meta = ~0u;
    std::uint32_t key = 0, value = 0;
  };
  const PairMembers& pair_members(const Node& pair) {
    // Pairs of one map usually share their class data, so the names are searched only when the
    // class changes. The places are kept relative to the pair's first value, which makes them fit
    // every pair with the same meta. The cache is replaced only after both members were found.
    if (pair_members_.meta != pair.meta()) {
      PairMembers m;
      m.key = p_.index_of(*member(pair, "key", true)) - pair.first;
      m.value = p_.index_of(*member(pair, "value", true)) - pair.first;
      m.meta = pair.meta();
      pair_members_ = m;
    }
    return pair_members_;
  }

  std::int32_t int32(const Node& n, std::string_view name) const {
    const Value* v = member(n, name, true);
    if (v->kind != Value::Prim || v->prim != kInt32)
      refuse(std::string(role_name(p_.meta(n).role)) + "." + std::string(name) + " is not a 32-bit integer");
    return static_cast<std::int32_t>(v->i);
  }
  // For counters a record can do without: a missing member, or one of another kind, gives the
  // fallback instead of refusing the stream.
  std::int32_t int32_or(const Node& n, std::string_view name, std::int32_t fallback) const {
    const Value* v = member(n, name, false);
    return v && v->kind == Value::Prim && v->prim == kInt32 ? static_cast<std::int32_t>(v->i) : fallback;
  }

  [[noreturn, gnu::cold, gnu::noinline]] static void wrong_kind(const char* what) {
    refuse(std::string(what) + " has the wrong kind of value");
  }
  [[noreturn, gnu::cold, gnu::noinline]] static void wrong_role(const char* what, Role role) {
    refuse(std::string(what) + " is not a " + role_name(role));
  }
  [[gnu::always_inline]] const Node& target(const Value& v, Node::Kind kind, const char* what) const {
    // Only a Ref carries a node index in `i`, so this must come before the node is looked up.
    if (v.kind != Value::Ref) wrong_kind(what);
    const Node& n = p_.node(v);
    if (n.kind != kind) wrong_kind(what);
    return n;
  }
  [[gnu::always_inline]] const Node& instance(const Value& v, Role role, const char* what) const {
    const Node& n = target(v, Node::Class, what);
    if (p_.meta(n).role != role) wrong_role(what, role);
    return n;
  }

  // The writer shares repeated texts, so a text is paid for once against the
  // stream's budget; each further copy pays a reference there and its bytes
  // against a wider one, which a text referenced thousands of times still meets.
  SaveText text(const Value& v, const char* what) {
    std::string_view s;
    if (!text_view(v, what, s)) return std::nullopt;
    return std::string(s);
  }
  // The text in the stream itself, for callers that build the string in its
  // place; false for null.
  [[gnu::always_inline]] bool text_view(const Value& v, const char* what, std::string_view& out) {
    if (v.kind == Value::Null) return false;
    const Node& n = target(v, Node::String, what);
    std::uint8_t& seen = texts_seen_[static_cast<std::size_t>(v.i)];
    // A text of 100 bytes used three times costs 132 + 32 + 32 = 196 units of budget_, and its two
    // repeats cost 200 bytes of copies_budget_.
    if (!seen) {
      seen = 1;
      charge(n.count + 32);
    } else {
      charge(32);
      if (n.count > copies_budget_) refuse("the stream expands far beyond its size");
      copies_budget_ -= n.count;
    }
    out = p_.text(n);
    return true;
  }

  // Calls f(value) for the first `limit` elements, nulls of runs included.
  template <class F>
  void elements(const Node& array, std::int64_t limit, F&& f) {
    std::int64_t done = 0;
    for (std::uint32_t i = 0; i < array.count && done < limit; ++i) {
      const Value& v = p_.value(array.first + i);
      // Clipped to the places still wanted: with a limit of 5 and 3 elements done, a run of 10
      // yields 2 calls.
      const std::int64_t n = v.kind == Value::Nulls ? std::min<std::int64_t>(v.i, limit - done) : 1;
      // Charged before the calls, so a run of two billion nulls, which takes five bytes in the
      // stream, is refused before the target container grows.
      charge(static_cast<std::size_t>(n) * 16);
      static const Value null_value;
      // A run is handed on as single nulls, so f never meets the kind Nulls.
      for (std::int64_t k = 0; k < n; ++k) f(v.kind == Value::Nulls ? null_value : v);
      done += n;
    }
  }

  template <class T>
  std::shared_ptr<T> shared(const Value& v, Role role, const char* what, std::shared_ptr<T> (Builder::*make)(const Node&)) {
    const Node& n = instance(v, role, what);
    // Keyed by node index: two references to one node get the same record, and Writer writes a
    // shared record once. A reference to a map element stays valid while other elements are added.
    auto& slot = records_[static_cast<std::uint32_t>(v.i)];
    if (!slot) slot = (this->*make)(n);
    // The cast holds because a node has one role, and instance() has just compared it with the
    // role the caller's T stands for.
    return std::static_pointer_cast<T>(slot);
  }

  std::shared_ptr<Save> progress(const Node& n) {
    auto g = std::make_shared<GameProgressData>();
    // A required member is never answered with null, which makes the dereference sound; the same
    // goes for the other required members below.
    const Value& sp = *member(n, "ScenesProgress", true);
    if (sp.kind == Value::Null) g->ScenesProgress.reset();
    else g->ScenesProgress = list(instance(sp, Role::List, "ScenesProgress"));
    const Value& pp = *member(n, "PlayerProgress", true);
    g->PlayerProgress = pp.kind == Value::Null ? nullptr : shared<PlayerSaveData>(pp, Role::Player, "PlayerProgress", &Builder::make_player);
    g->LastScene = int32(n, "LastScene");
    return g;
  }

  std::shared_ptr<PlayerSaveData> make_player(const Node& n) {
    auto pl = std::make_shared<PlayerSaveData>();
    const Value& inv = *member(n, "Inventory", true);
    if (inv.kind == Value::Null) {
      pl->Inventory.reset();
    } else {
      const Node& arr = target(inv, Node::Array, "Inventory");
      elements(arr, arr.length(), [&](const Value& e) { pl->Inventory->push_back(text(e, "an inventory entry")); });
    }
    pl->LastPoint = text(*member(n, "LastPoint", true), "LastPoint");
    pl->LastSide = text(*member(n, "LastSide", true), "LastSide");
    pl->Animator = text(*member(n, "Animator", true), "Animator");
    return pl;
  }
  std::shared_ptr<Save> player(const Node& n) { return make_player(n); }

  std::shared_ptr<SceneSaveData> make_scene(const Node& n) {
    auto sc = std::make_shared<SceneSaveData>(int32(n, "SceneIndex"));
    const Value& states = *member(n, "ObjectStates", true);
    if (states.kind == Value::Null) sc->ObjectStates.reset();
    else sc->ObjectStates = map(instance(states, Role::Map, "ObjectStates"));
    return sc;
  }
  std::shared_ptr<Save> scene(const Node& n) { return make_scene(n); }

  SceneList list(const Node& n) {
    const Node& items = target(*member(n, "_items", true), Node::Array, "the list's _items");
    const std::int32_t size = int32(n, "_size");
    // Compared with the array's length in elements, not with its number of stored values, which is
    // smaller when nulls come in runs. Elements past _size are spare room and are not read.
    if (size < 0 || size > items.length()) refuse("the list's _size " + std::to_string(size) + " does not fit its _items");
    SceneList out;
    elements(items, size, [&](const Value& e) {
      out.push_back(e.kind == Value::Null ? nullptr : shared<SceneSaveData>(e, Role::Scene, "a scene entry", &Builder::make_scene));
    });
    // A spare capacity far beyond the entries is not passed on.
    const auto cap = static_cast<std::size_t>(items.length());
    // With 9 entries in an array of 16 the capacity 16 is kept. With 3 entries in an array of 1000
    // the limit is 16, so the list keeps the capacity it reached while being filled.
    out.restore_state(cap <= std::max<std::size_t>(16, 2 * out.size()) ? cap : out.capacity(), int32_or(n, "_version", 0));
    return out;
  }

  StateMap map(const Node& n) {
    StateMap out;
    // Optional because a map that never held an entry is written without this member; see
    // kMapNoPairs in Writer.
    const Value* pairs = member(n, "KeyValuePairs", false);
    const bool has_pairs = pairs && pairs->kind != Value::Null;
    if (has_pairs) {
      const Node& arr = target(*pairs, Node::Array, "KeyValuePairs");
      out.reserve(arr.count);  // stored values, never more than the bytes they took
      // The keys are checked for repeats in one pass once all are in. A
      // fault found on the way is reported only when no key before it
      // repeats: what checking each key as it came would report first.
      auto twice = [&] {
        if (const std::string* key = out.index_added()) refuse("the dictionary key '" + printable(*key) + "' appears twice");
      };
      try {
        elements(arr, arr.length(), [&](const Value& e) {
          if (e.kind == Value::Null) refuse("a key-value pair is null");
          const Node& pair = instance(e, Role::Pair, "a key-value pair");
          const PairMembers& at = pair_members(pair);
          std::string_view key;
          if (!text_view(p_.value(pair.first + at.key), "a key", key)) refuse("a dictionary key is null");
          // `value` points into the map's slot vector and is good only until the next
          // add_unindexed(), so it is filled right away. It starts out null, which is also the
          // result for a null value in the stream.
          SaveText* value = out.add_unindexed(key);
          if (std::string_view v; text_view(p_.value(pair.first + at.value), "a value", v)) value->emplace(v);
        });
      } catch (...) {
        // When a key repeats, this throws its own error in place of the one being handled;
        // otherwise the first error goes on.
        twice();
        throw;
      }
      twice();
    }
    // Done last, so the stored counters replace whatever filling the map has left in them.
    out.restore_state(int32_or(n, "Version", 0), int32_or(n, "HashSize", 0), has_pairs);
    return out;
  }

  const Parser& p_;
  std::size_t budget_;
  std::size_t copies_budget_;
  std::vector<std::uint8_t> texts_seen_;  // by node index
  PairMembers pair_members_;
  std::unordered_map<std::uint32_t, std::shared_ptr<Save>> records_;  // by node index
};

// --- writing ----------------------------------------------------------------

const std::string kCoreLibrary = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// Objects with static storage in one source file are initialised from top to bottom, so each of
// these names may use the ones above it. Keep the order.
const std::string kStringArg = "[System.String, " + kCoreLibrary + "]";
const std::string kMapName = "System.Collections.Generic.Dictionary`2[" + kStringArg + "," + kStringArg + "]";
const std::string kComparerName = "System.Collections.Generic.GenericEqualityComparer`1[" + kStringArg + "]";
const std::string kPairName = "System.Collections.Generic.KeyValuePair`2[" + kStringArg + "," + kStringArg + "]";

using saves::mix_bits;
using saves::text_hash;

// Open addressing over one array: no allocation per entry. A key is a text
// or an address, both living in the records being written.
class IdTable {
 public:
  // Named ahead so that Kept can hold vectors of both; they are completed further down, before a
  // Kept is created.
  struct Slot;
  struct Key;
  // The room a thread keeps for its next table.
  struct Kept {
    std::vector<Slot> slots;
    std::vector<Key> keys;
  };
  explicit IdTable(Kept& kept) : kept_(kept) {
    take(kept.slots, slots_);
    take(kept.keys, keys_);
  }
  ~IdTable() {
    give_back(slots_, kept_.slots);
    give_back(keys_, kept_.keys);
  }
  IdTable(const IdTable&) = delete;
  IdTable& operator=(const IdTable&) = delete;

  void reserve(std::size_t n) {
    keys_.reserve(n);
    // The number of slots must be a power of two, because add() and rehash() use cap - 1 as a
    // mask. For 100 keys, 64 doubles to 128 and then to 256, the first that leaves the table at
    // most half full.
    std::size_t cap = 64;
    while (cap < 2 * n) cap *= 2;
    if (cap > slots_.size()) rehash(cap);
  }
  // The id stored for the text, or 0 after storing `id` for it.
  std::int32_t find_or_add(const char* data, std::size_t size, std::int32_t id) {
    // The table keeps the pointer and not the text, so the text must neither move nor change while
    // the table is in use. `id` must not be 0, which is the answer for "was not there".
    return add(data, static_cast<std::uint32_t>(size), text_hash(data, size), id);
  }
  // The same for an address (a table holds texts or addresses, not both).
  std::int32_t find_or_add(const void* p, std::int32_t id) {
    return add(static_cast<const char*>(p), kAddress, hash_address(p), id);
  }

 private:
  // Put in the size field to mark an address, so that same() compares the pointers themselves and
  // never reads what they point at.
  static constexpr std::uint32_t kAddress = ~std::uint32_t{0};

 public:
  // Small slots keep the probed array in cache; the keys they point at are
  // read only when the hashes agree.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t key = 0;  // index in keys_ + 1; 0: empty
  };
  struct Key {
    const char* data;
    std::uint32_t size;
    std::int32_t id;
  };

 private:
  static std::uint32_t hash_address(const void* p) {
    return static_cast<std::uint32_t>(mix_bits(reinterpret_cast<std::uintptr_t>(p) + 0x9e3779b97f4a7c15ull));
  }
  bool same(const Key& k, const char* data, std::uint32_t size) const {
    if (k.size != size) return false;
    return size == kAddress ? k.data == data : std::memcmp(k.data, data, size) == 0;
  }
  std::int32_t add(const char* data, std::uint32_t size, std::uint64_t wide, std::int32_t id) {
    // Keeps the table at most half full, which also guarantees that the probing below meets an
    // empty slot and ends. With 64 slots the 32nd key still fits, and the 33rd makes it grow to
    // 128.
    if (2 * (keys_.size() + 1) > slots_.size()) rehash(std::max<std::size_t>(64, 2 * slots_.size()));
    const auto h = static_cast<std::uint32_t>(wide);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t b = h & mask;; b = (b + 1) & mask) {
      Slot& s = slots_[b];
      if (s.key == 0) {
        keys_.push_back(Key{data, size, id});
        // The key has just been appended, so the new size is its index plus one.
        s = Slot{h, static_cast<std::uint32_t>(keys_.size())};
        return 0;
      }
      if (s.hash == h && same(keys_[s.key - 1], data, size)) return keys_[s.key - 1].id;
    }
  }
  void rehash(std::size_t cap) {
    if (keys_.empty()) {
      slots_.assign(cap, Slot{});  // in the room kept from an earlier table
      return;
    }
    // The keys are known to differ and their hashes are in the slots, so moving them needs no
    // comparison and does not touch the texts.
    std::vector<Slot> grown(cap);
    for (const Slot& s : slots_) {
      if (s.key == 0) continue;
      for (std::size_t b = s.hash & (cap - 1);; b = (b + 1) & (cap - 1))
        if (grown[b].key == 0) {
          grown[b] = s;
          break;
        }
    }
    slots_.swap(grown);
  }
  Kept& kept_;
  std::vector<Slot> slots_;
  std::vector<Key> keys_;
};

// Texts and addresses go into separate tables, so each has its own kept room.
thread_local IdTable::Kept t_texts, t_records;

// Writes one stream: run() moves the buffer out at the end, so a Writer is used once. An object
// gets its id when it is first referred to, and its body follows when the queue reaches it, so
// most references between records point forward. Texts are the exception, as they are written in
// place at their first use.
class Writer {
 public:
  explicit Writer(std::string_view library)
      : library_(library), list_name_("System.Collections.Generic.List`1[[SceneSaveData, " + std::string(library) + "]]") {}

  std::string run(const Save& root) {
    // Sized from the record up front, so the stream is written through a
    // pointer with one allocation in the common case.
    std::size_t bytes = 4096 + library_.size() + list_name_.size(), texts = 16, records = 4;
    auto add_text = [&](const SaveText& t) {
      // Ten bytes around a text: the record code, four for the id and up to five for the length.
      if (t) bytes += t->size() + 10;
      ++texts;
    };
    auto add_player = [&](const PlayerSaveData& pl) {
      if (pl.Inventory)
        for (auto& t : *pl.Inventory) add_text(t);
      add_text(pl.LastPoint);
      add_text(pl.LastSide);
      add_text(pl.Animator);
    };
    auto add_scene = [&](const SceneSaveData& sc) {
      bytes += 64;
      ++records;
      if (!sc.ObjectStates) return;
      for (const auto& e : *sc.ObjectStates) {
        // Nine bytes for the pair's short class record, then the key with its ten.
        bytes += 9 + e.key.size() + 10;
        ++texts;
        add_text(e.value);
      }
    };
    if (auto* g = dynamic_cast<const GameProgressData*>(&root)) {
      if (g->PlayerProgress) add_player(*g->PlayerProgress);
      if (g->ScenesProgress) {
        // Five bytes for each place of the array, the size of one reference. The whole sum is an
        // estimate; ensure() enlarges the buffer when it falls short.
        bytes += 5 * std::max(g->ScenesProgress->capacity(), g->ScenesProgress->size());
        for (auto& sc : *g->ScenesProgress)
          if (sc) add_scene(*sc);
      }
    } else if (auto* pl = dynamic_cast<const PlayerSaveData*>(&root)) {
      add_player(*pl);
    } else if (auto* sc = dynamic_cast<const SceneSaveData*>(&root)) {
      add_scene(*sc);
    }
    // The string is given its full size first, as bytes are stored through at_ and not appended.
    // The resize at the end of run() cuts off what was not used.
    out_.resize(bytes);
    at_ = out_.data();
    end_ = at_ + out_.size();
    strings_.reserve(texts / 2);  // values repeat; the table grows if they do not
    records_.reserve(records);
    queue_.reserve(2 * records + 8);

    // The header: its code and four 32-bit fields, which are the root's id 1, a header id, and the
    // version 1.0 that Parser::parse() insists on.
    ensure(17);
    u8(kHeader);
    i32(1);
    i32(-1);
    i32(1);
    i32(0);
    // Id 1 belongs to the root and 2 to the library. Libraries and objects draw from the same
    // counter, so the first object referred to gets 3.
    next_id_ = 2;
    library_id_ = next_id_++;
    u8(kLibrary);
    i32(library_id_);
    lps(library_);
    records_.find_or_add(&root, 1);
    if (auto* g = dynamic_cast<const GameProgressData*>(&root)) write(Pending{kProgress, g, 1});
    else if (auto* pl = dynamic_cast<const PlayerSaveData*>(&root)) write(Pending{kPlayer, pl, 1});
    else if (auto* sc = dynamic_cast<const SceneSaveData*>(&root)) write(Pending{kScene, sc, 1});
    // Walked by index because write() appends to the queue while it is being processed, which may
    // move its entries.
    for (std::size_t next = 0; next < queue_.size(); ++next) write(queue_[next]);
    ensure(1);
    u8(kMessageEnd);
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    return std::move(out_);
  }

 private:
  // A map with entry storage and one without have different members, so they are separate kinds,
  // each with its own class data in meta_. kKinds is last and gives the size of that array.
  enum Kind { kProgress, kPlayer, kScene, kList, kSceneArray, kInventory, kMap, kMapNoPairs, kComparer, kPairs, kPair, kKinds };
  struct Pending {
    Kind kind;
    // Must be stored from the very type that write() casts back to for this kind; the compiler
    // cannot check it.
    const void* p;
    std::int32_t id;
  };

  // Every write below is preceded by an ensure() covering it.
  void ensure(std::size_t n) {
    if (static_cast<std::size_t>(end_ - at_) < n) grow(n);
  }
  void grow(std::size_t n) {
    const auto used = static_cast<std::size_t>(at_ - out_.data());
    out_.resize(std::max(2 * out_.size(), used + n + 4096));
    // The resize may have moved the bytes, so both pointers are set anew from the offset saved
    // above.
    at_ = out_.data() + used;
    end_ = out_.data() + out_.size();
  }
  void u8(std::uint8_t v) { *at_++ = static_cast<char>(v); }
  void i32(std::int32_t v) {
    std::memcpy(at_, &v, 4);  // little-endian on every target we build for
    at_ += 4;
  }
  void raw(const char* p, std::size_t n) {
    std::memcpy(at_, p, n);
    at_ += n;
  }
  // A length-prefixed text, ensured here.
  void lps(std::string_view s) {
    ensure(s.size() + 5);
    auto n = static_cast<std::uint32_t>(s.size());
    // The counterpart of Parser::lps(): a length of 200 becomes 0xC8 0x01. The loop runs at least
    // once, so an empty text still gets its length byte 0.
    do {
      std::uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      u8(b);
    } while (n);
    raw(s.data(), s.size());
  }

  std::int32_t queue(Kind k, const void* p) {
    // The id is fixed now, so the caller can write the reference before the object itself exists
    // in the stream.
    const std::int32_t id = next_id_++;
    queue_.push_back(Pending{k, p, id});
    return id;
  }
  void reference(std::int32_t id) {
    ensure(5);
    u8(kMemberReference);
    i32(id);
  }
  void null() {
    ensure(1);
    u8(kObjectNull);
  }
  // Records are written once; later references point at the first record.
  void record_ref(Kind k, const void* p) {
    if (!p) return null();
    // The table stores next_id_ for a new record, and queue() then hands out that same number.
    // Nothing may take an id between the two calls, or later references would name the wrong
    // object.
    std::int32_t id = records_.find_or_add(p, next_id_);
    if (!id) id = queue(k, p);
    reference(id);
  }
  void text(const SaveText& t) {
    if (!t) return null();
    str(*t);
  }
  // Equal texts are written once; `s` lives in the records being written.
  void str(const std::string& s) {
    // As in record_ref(), the id stored here is the one taken below with next_id_++, so no other
    // id may be drawn in between.
    if (const std::int32_t id = strings_.find_or_add(s.data(), s.size(), next_id_)) return reference(id);
    ensure(5);
    u8(kObjectString);
    i32(next_id_++);
    lps(s);
  }
  void nulls(std::size_t n) {
    while (n > 0) {
      ensure(5);
      // Picks the shortest form: one null takes one byte, 2 to 255 take two bytes, longer runs
      // take five. Zero writes nothing.
      if (n == 1) {
        u8(kObjectNull);
        return;
      }
      const std::size_t run = std::min<std::size_t>(n, 0x7fffffff);
      if (run < 256) {
        u8(kNullMultiple256);
        u8(static_cast<std::uint8_t>(run));
      } else {
        u8(kNullMultiple);
        i32(static_cast<std::int32_t>(run));
      }
      n -= run;
    }
  }

  // The class record: full member data the first time, a short reference to
  // it afterwards. `info` writes the member types' extra data.
  template <class Info>
  void class_head(Kind k, std::int32_t id, bool system, const std::string& name,
                  std::initializer_list<std::pair<const char*, BType>> members, Info&& info) {
    // meta_ holds the id of the record that carried the class data, and 0 until there is one. The
    // order of the fields below is the one Parser::class_record() reads: name, member count,
    // names, types, extra data, library.
    if (meta_[k]) return class_ref(k, id);
    meta_[k] = id;
    ensure(5);
    u8(system ? kSystemClassWithMembersAndTypes : kClassWithMembersAndTypes);
    i32(id);
    lps(name);
    ensure(4);
    i32(static_cast<std::int32_t>(members.size()));
    for (auto& m : members) lps(m.first);
    ensure(members.size());
    for (auto& m : members) u8(m.second);
    info();
    ensure(4);
    // System classes have no library field; writing one would shift the values that follow.
    if (!system) i32(library_id_);
  }
  void class_ref(Kind k, std::int32_t id) {
    ensure(9);
    u8(kClassWithId);
    i32(id);
    i32(meta_[k]);
  }
  void int32(std::int32_t v) {
    ensure(4);
    i32(v);
  }
  void byte(std::uint8_t v) {
    ensure(1);
    u8(v);
  }
  // Ends with the element type's code; the caller must go on with that type's extra data before
  // the elements. The 15 bytes are two codes, the shape byte and three 32-bit fields.
  void array_head(std::int32_t id, std::int32_t length, BType type) {
    ensure(15);
    u8(kBinaryArray);
    i32(id);
    u8(0);  // single-dimensional
    i32(1);
    i32(length);
    u8(type);
  }

  // Writes one object's body and queues what it refers to. `p` may lie in queue_, which queue()
  // can move, so each case takes what it needs from `p` before it queues anything. The values must
  // follow in the order of the members given to class_head().
  void write(const Pending& p) {
    switch (p.kind) {
      case kProgress: {
        auto& g = *static_cast<const GameProgressData*>(p.p);
        class_head(kProgress, p.id, false, "GameProgressData",
                   {{"ScenesProgress", kSystemClass}, {"PlayerProgress", kClass}, {"LastScene", kPrimitive}}, [&] {
                     lps(list_name_);
                     lps("PlayerSaveData");
                     int32(library_id_);
                     byte(kInt32);
                   });
        // Queued without a look into records_: the list lives inside its progress record, so no
        // other record can share it.
        if (g.ScenesProgress) reference(queue(kList, &*g.ScenesProgress));
        else null();
        record_ref(kPlayer, g.PlayerProgress.get());
        int32(g.LastScene);
        break;
      }
      case kPlayer: {
        auto& pl = *static_cast<const PlayerSaveData*>(p.p);
        class_head(kPlayer, p.id, false, "PlayerSaveData",
                   {{"Inventory", kStringArray}, {"LastPoint", kString}, {"LastSide", kString}, {"Animator", kString}},
                   [] {});
        if (pl.Inventory) reference(queue(kInventory, &*pl.Inventory));
        else null();
        text(pl.LastPoint);
        text(pl.LastSide);
        text(pl.Animator);
        break;
      }
      case kScene: {
        auto& sc = *static_cast<const SceneSaveData*>(p.p);
        class_head(kScene, p.id, false, "SceneSaveData", {{"SceneIndex", kPrimitive}, {"ObjectStates", kSystemClass}},
                   [&] {
                     byte(kInt32);
                     lps(kMapName);
                   });
        int32(sc.SceneIndex);
        if (sc.ObjectStates) reference(queue(sc.ObjectStates->has_storage() ? kMap : kMapNoPairs, &*sc.ObjectStates));
        else null();
        break;
      }
      case kList: {
        auto& l = *static_cast<const SceneList*>(p.p);
        class_head(kList, p.id, true, list_name_, {{"_items", kClass}, {"_size", kPrimitive}, {"_version", kPrimitive}},
                   [&] {
                     lps("SceneSaveData[]");
                     int32(library_id_);
                     byte(kInt32);
                     byte(kInt32);
                   });
        reference(queue(kSceneArray, &l));
        int32(static_cast<std::int32_t>(l.size()));
        int32(l.version());
        break;
      }
      case kSceneArray: {
        auto& l = *static_cast<const SceneList*>(p.p);
        // The array covers the whole capacity, while _size tells how many places are in use.
        // Taking the larger of the two keeps the subtraction below from wrapping when the recorded
        // capacity is smaller than the list.
        const std::size_t cap = std::max(l.capacity(), l.size());
        array_head(p.id, static_cast<std::int32_t>(cap), kClass);
        lps("SceneSaveData");
        int32(library_id_);
        // Nulls are held back until a scene follows, so neighbours become one run. With capacity 8
        // and the entries A, null, B the array holds A, a single null, B and a run of 5.
        std::size_t pending_nulls = 0;
        for (auto& s : l) {
          if (!s) {
            ++pending_nulls;
            continue;
          }
          nulls(pending_nulls);
          pending_nulls = 0;
          record_ref(kScene, s.get());
        }
        nulls(pending_nulls + cap - l.size());
        break;
      }
      case kInventory: {
        auto& inv = *static_cast<const std::vector<SaveText>*>(p.p);
        ensure(9);
        u8(kArraySingleString);
        i32(p.id);
        i32(static_cast<std::int32_t>(inv.size()));
        std::size_t pending_nulls = 0;
        for (auto& t : inv) {
          if (!t) {
            ++pending_nulls;
            continue;
          }
          nulls(pending_nulls);
          pending_nulls = 0;
          text(t);
        }
        nulls(pending_nulls);
        break;
      }
      case kMap: case kMapNoPairs: {
        auto& m = *static_cast<const StateMap*>(p.p);
        const bool pairs = p.kind == kMap;
        // Follows the member order: the code for Version, the class name for Comparer, the code
        // for HashSize and, when present, the class name for KeyValuePairs.
        auto info = [&] {
          byte(kInt32);
          lps(kComparerName);
          byte(kInt32);
          if (pairs) lps(pair_array_name_);
        };
        if (pairs)
          class_head(p.kind, p.id, true, kMapName,
                     {{"Version", kPrimitive}, {"Comparer", kSystemClass}, {"HashSize", kPrimitive}, {"KeyValuePairs", kSystemClass}},
                     info);
        else
          class_head(p.kind, p.id, true, kMapName, {{"Version", kPrimitive}, {"Comparer", kSystemClass}, {"HashSize", kPrimitive}},
                     info);
        int32(m.version());
        // The comparer has no content, so all maps of the stream share a single one, queued at the
        // first map.
        if (!comparer_id_) comparer_id_ = queue(kComparer, nullptr);
        reference(comparer_id_);
        int32(pairs ? m.hash_size() : 0);
        if (pairs) reference(queue(kPairs, &m));
        break;
      }
      case kComparer:
        // Written out by hand because it occurs once: zero members, hence no types, no extra data
        // and no values.
        ensure(5);
        u8(kSystemClassWithMembersAndTypes);
        i32(p.id);
        lps(kComparerName);
        int32(0);
        break;
      case kPairs: {
        auto& m = *static_cast<const StateMap*>(p.p);
        // size() leaves out the slots freed by removal, and the loop below skips them too, so the
        // length matches the pairs written.
        array_head(p.id, static_cast<std::int32_t>(m.size()), kSystemClass);
        lps(kPairName);
        for (const auto& e : m) {
          // Pairs stand in place as elements of the array. They need an id of their own but are
          // neither queued nor referred to.
          const std::int32_t id = next_id_++;
          if (meta_[kPair]) class_ref(kPair, id);
          else class_head(kPair, id, true, kPairName, {{"key", kString}, {"value", kString}}, [] {});
          str(e.key);
          text(e.value);
        }
        break;
      }
      default: break;
    }
  }

  std::string out_;
  char* at_ = nullptr;
  char* end_ = nullptr;
  std::string library_;
  std::string list_name_;
  const std::string pair_array_name_ = kPairName + "[]";
  std::int32_t next_id_ = 1;
  std::int32_t library_id_ = 0;
  std::int32_t comparer_id_ = 0;
  // By Kind: the id of the record holding the class data, 0 while none is written.
  std::int32_t meta_[kKinds] = {};
  std::vector<Pending> queue_;  // written in order; `next` walks it
  IdTable strings_{t_texts};
  IdTable records_{t_records};
};

}  // namespace

ReadResult read(std::string_view bytes) {
  ReadResult r;
  if (bytes.size() > kMaxStreamBytes) {
    r.error = "the stream is larger than any save file (" + std::to_string(bytes.size()) + " bytes)";
    return r;
  }
  try {
    Parser p(bytes);
    p.parse();
    const Node& root = p.root();
    // Must be settled before p.meta(root), which has a meaning only for class nodes.
    if (root.kind != Node::Class) {
      r.root_class = root.kind == Node::String ? "System.String" : "an array";
      r.error = "the root object is " + r.root_class + ", not a save record";
      return r;
    }
    // Set before the records are built, so the class name is there even when building them fails.
    r.root_class = printable(p.meta(root).name);
    Builder b(p, bytes.size());
    r.root = b.root(root);
    if (!r.root) r.error = "the root object is a " + r.root_class + ", not a save record";
  } catch (const FormatError& e) {
    // A fault leaves no partial record behind: the caller gets either a root or an error.
    r.root.reset();
    r.error = e.what();
  } catch (const std::bad_alloc&) {
    r.root.reset();
    r.error = "out of memory while reading the stream";
  }
  return r;
}

std::string write(const Save& root, std::string_view library) { return Writer(library).run(root); }

}  // namespace lantern::save_stream
