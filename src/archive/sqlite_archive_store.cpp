#include "archive/sqlite_archive_store.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "archive/archive_schema.h"
#include "archive/record_codec.h"
#include "archive/sqlite_statement.h"
#include "shell/task_team.h"
#include "racing/bytes.h"
#include "racing/cp932.h"

namespace torvane {
namespace fs = std::filesystem;

namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kPageSize = 16384;
// Records kept decoded by a connection (about 4 KB each on average).
constexpr size_t kDecodedCacheSize = 512;
// Bytes of the records many others are stored against (keyframes and the steps 1, 2, 4 ... 32)
// kept decoded by a connection besides: the bases of every chain of a busy day (36 races, five
// kinds) take about 10 MB. A lookup then decodes about two records instead of four.
constexpr size_t kBaseCacheBytes = 24u << 20;

// The step of the record a delta at `step` is stored against: the step with its lowest set bit
// cleared (13 = 0b1101 against 12, 12 against 8, 8 against the keyframe at 0). A record then
// lies at most one decode per set bit of its step from the keyframe, while most deltas are
// taken against a record only one to four announcements older.
constexpr std::int64_t BaseStep(std::int64_t step) { return step & (step - 1); }

// Whether the record at `step` is the base of others: the keyframe and the powers of two (every
// chain's records lie on one of them, and the paths of half the steps or more pass through
// each).
constexpr bool IsCommonBase(std::int64_t step) { return BaseStep(step) == 0; }

// The digest of a record: FNV-1a 64 cut to its low 31 bits, which SQLite stores in 4 bytes (rows
// of the second layout had all 64; compare through DigestBits).
constexpr std::int64_t kDigestMask = 0x7FFFFFFF;
std::int64_t DigestBits(std::int64_t stored) { return stored & kDigestMask; }
std::int64_t Digest(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return static_cast<std::int64_t>(hash) & kDigestMask;
}

// Bodies of a kind's keyframes or deltas stored before a dictionary is trained for them from
// the newest of those bodies (RecordCodec::TrainDictionary).
constexpr std::int64_t kDictionarySamples = 32;

// "ﾚｰｽ<key> O<k>" (CP932).
std::string RaceAndKind(std::string_view race_key, std::int64_t kind) {
  return Utf8ToCp932Lossy("ﾚｰｽ" + std::string(race_key) + " O" + std::to_string(kind));
}

// "mm/dd hh:mm" of a yyyymmddhhmm announcement time.
std::string AnnouncedText(std::int64_t announced) {
  return Format("%02d/%02d %02d:%02d", static_cast<int>(announced / 1000000 % 100),
                static_cast<int>(announced / 10000 % 100), static_cast<int>(announced / 100 % 100),
                static_cast<int>(announced % 100));
}

// A stored record that does not decode.
std::string Undecodable(std::string_view race_key, std::int64_t kind, std::int64_t announced) {
  return RaceAndKind(race_key, kind) + " " + AnnouncedText(announced) +
         std::string(CP932("：ｵｯｽﾞ履歴のﾚｺｰﾄﾞを復元できません。"));
}

// A prepared statement of the store's cache for one use: reset before and after it, so that no
// statement keeps a read transaction open between calls.
class StatementUse {
 public:
  explicit StatementUse(SqliteStatement& statement) : statement_(statement) { statement_.Reset(); }
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  SqliteStatement* operator->() const { return &statement_; }

 private:
  SqliteStatement& statement_;
};

class SqliteArchiveStore final : public ArchiveStore {
 public:
  SqliteArchiveStore(fs::path file, bool read_only)
      : file_(std::move(file)), read_only_(read_only) {}

  // Opens the connection and brings the tables up to date; the message on failure.
  std::string Open(bool create, std::string* notice);

  bool read_only() const override { return read_only_; }
  ArchiveAppendOutcome Append(std::span<const ArchiveEntry> entries) override;
  ArchiveRead<std::vector<ArchiveEntry>> Series(std::string_view race_key, int kind) const override;
  ArchiveRead<std::optional<ArchiveEntry>> AtOrBefore(std::string_view race_key, int kind,
                                                      std::int64_t limit) const override;
  ArchiveRead<std::vector<std::optional<ArchiveEntry>>> AtOrBeforeEach(
      std::span<const ArchiveLookup> lookups, TaskTeam* team) const override;
  ArchiveRead<std::vector<std::int64_t>> AnnouncementTimes(
      std::string_view race_key) const override;
  ArchiveRead<std::vector<ArchiveRace>> Races(int from_date, int to_date) const override;
  ArchiveRead<ArchiveStats> Counts() const override;
  std::vector<std::string> Check(
      const std::function<std::string(const ArchiveEntry&)>& validate) const override;

 private:
  // The statement of a constant SQL text, prepared on its first use.
  StatementUse Use(const char* sql) const {
    std::unique_ptr<SqliteStatement>& statement = statements_[sql];
    if (!statement) statement = std::make_unique<SqliteStatement>(db_, sql);
    return StatementUse(*statement);
  }
  // The message of a failed operation: what was being done, the file and SQLite's reason.
  std::string Failure(std::string_view what) const;
  // The id of a race; 0 when it is not stored (nor created) or on error (*failed set).
  std::int64_t RaceId(std::string_view race_key, bool create, bool* failed) const;
  // The records of stored rows: each row's base (and its base's, back to the keyframe) decoded
  // first, each record nullopt when a link is missing or a body does not decode; nullopt when the
  // database cannot be read. chains[i] is the keyframe of ids[i] (rows of different chains share
  // nothing, so chains are decoded on both lanes of the team when one is given; 0 for all: one
  // chain).
  std::optional<std::vector<std::optional<std::string>>> DecodeRows(
      std::span<const std::int64_t> ids, std::span<const std::int64_t> chains,
      TaskTeam* team) const;
  // The record of one stored row (DecodeRows); nullopt when it cannot be read or decoded.
  std::optional<std::string> DecodeRecord(std::int64_t id) const;
  // Remembers a record decoded or stored, for the lookups and appends that follow; one at a
  // common base step also among the bases.
  void Remember(std::int64_t id, const std::string& record) const;
  void RememberBase(std::int64_t id, const std::string& record) const;
  // A record this connection has decoded or stored; nullptr when it has none.
  const std::string* Known(std::int64_t id) const;
  void Forget() const;
  // Stores one entry inside the open transaction; false on a database failure.
  bool AppendOne(const ArchiveEntry& entry, ArchiveAppendOutcome& outcome);
  // Reads the stored dictionaries again (after another connection may have added one, or a
  // rolled-back batch added one that is gone); false on a database failure.
  bool LoadDictionaries() const;
  // The dictionaries, with the one a body names read first when this connection does not know
  // it yet.
  const CodecDictionaries* DictionariesFor(std::string_view body) const;
  // Trains and stores the dictionary of a kind's keyframes or deltas when enough of them are
  // stored and none is yet, inside the open transaction; false on a database failure (a
  // dictionary that cannot be trained is no failure: the bodies go on without one).
  bool TrainDictionaryWhenDue(int kind, bool keyframes);

  fs::path file_;
  bool read_only_ = false;
  SqliteDatabase db_;
  mutable RecordCodec codec_;
  mutable RecordCodec helper_codec_;  // the second lane's, in AtOrBeforeEach
  mutable CodecDictionaries dictionaries_;
  // Per kind and keyframes/deltas without a dictionary: bodies this connection stores before it
  // looks again whether enough are stored to train one (0: look at the next).
  std::map<std::pair<int, bool>, std::int64_t> until_training_;
  // Records recently decoded or stored, by id: an append's base and a lookup's chain are mostly
  // there already. A stored row never changes, so an entry stays true; those of a batch that
  // was rolled back are dropped with it (their ids may be given again).
  mutable std::unordered_map<std::int64_t, std::string> decoded_;
  // The records at a common base step decoded or stored (kBaseCacheBytes at most), kept apart so
  // that the many other records of a lookup do not push them out.
  mutable std::unordered_map<std::int64_t, std::string> bases_;
  mutable size_t base_bytes_ = 0;
  mutable std::map<const char*, std::unique_ptr<SqliteStatement>> statements_;  // before db_ closes
};

std::string SqliteArchiveStore::Failure(std::string_view what) const {
  return std::string(what) + Utf8ToCp932Lossy("（" + Utf8Path(file_) + "）：" + db_.error());
}

std::string SqliteArchiveStore::Open(bool create, std::string* notice) {
  const std::string cannot_open(CP932("ｵｯｽﾞ履歴を開けません"));
  if (!db_.Open(file_, read_only_, create)) return Failure(cannot_open);
  if (!db_.Execute("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs)))
    return Failure(cannot_open);
  int version = ReadSchemaVersion(db_);
  if (version < 0) return Failure(cannot_open);
  if (version > kArchiveSchemaVersion && !read_only_) {
    read_only_ = true;
    db_.Close();
    if (!db_.Open(file_, true, false)) return Failure(cannot_open);
    db_.Execute("PRAGMA busy_timeout = " + std::to_string(kBusyTimeoutMs));
  }
  if (version > kArchiveSchemaVersion) {
    if (!LoadDictionaries()) return Failure(cannot_open);
    *notice = Utf8ToCp932Lossy("ｵｯｽﾞ履歴（" + Utf8Path(file_) +
                               "）は新しい版のTorvane２で作られた形式" + std::to_string(version) +
                               "です（この版は形式" + std::to_string(kArchiveSchemaVersion) +
                               "まで）。読み取り専用で開きました。ｵｯｽﾞは履歴に追加されません。");
    return {};
  }
  if (read_only_) return LoadDictionaries() ? std::string() : Failure(cannot_open);
  // Large pages hold several compressed records each (a fresh database only: the size is fixed
  // once the first table exists).
  if (version == 0 && !db_.Execute("PRAGMA page_size = " + std::to_string(kPageSize)))
    return Failure(cannot_open);
  if (!db_.Execute("PRAGMA journal_mode = WAL") || !db_.Execute("PRAGMA synchronous = NORMAL") ||
      !db_.Execute("PRAGMA wal_autocheckpoint = 64") ||
      !db_.Execute("PRAGMA journal_size_limit = 0"))
    return Failure(cannot_open);
  if (version == kArchiveSchemaVersion)
    return LoadDictionaries() ? std::string() : Failure(cannot_open);
  if (!db_.Execute("BEGIN IMMEDIATE")) return Failure(cannot_open);
  version = ReadSchemaVersion(db_);  // another process may have migrated it meanwhile
  if (version < 0 || (version < kArchiveSchemaVersion && !MigrateSchema(db_, version)) ||
      !db_.Execute("COMMIT")) {
    std::string message = Failure(cannot_open);
    db_.Execute("ROLLBACK");
    return message;
  }
  return LoadDictionaries() ? std::string() : Failure(cannot_open);
}

bool SqliteArchiveStore::LoadDictionaries() const {
  dictionaries_.Clear();
  // A database of the second layout opened read-only has no such table.
  StatementUse has_table = Use(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'dictionaries'");
  if (!has_table->Step()) return false;
  if (has_table->Int(0) == 0) return true;
  StatementUse rows = Use("SELECT id, kind, keyframes, content FROM dictionaries ORDER BY id");
  while (rows->Step())
    dictionaries_.Add(rows->Int(0), static_cast<int>(rows->Int(1)), rows->Int(2) != 0,
                      rows->Blob(3));  // one that does not load leaves its bodies unreadable
  return !rows->failed();
}

const CodecDictionaries* SqliteArchiveStore::DictionariesFor(std::string_view body) const {
  const std::optional<std::int64_t> id = RecordCodec::DictionaryOf(body);
  if (id && !dictionaries_.Knows(*id)) LoadDictionaries();
  return &dictionaries_;
}

bool SqliteArchiveStore::TrainDictionaryWhenDue(int kind, bool keyframes) {
  if (dictionaries_.Has(kind, keyframes)) return true;
  std::int64_t& until = until_training_[{kind, keyframes}];
  if (until > 0) {
    --until;
    return true;
  }
  // Another connection may have stored one since this one read them.
  if (!LoadDictionaries()) return false;
  if (dictionaries_.Has(kind, keyframes)) return true;
  std::vector<std::pair<std::int64_t, std::int64_t>> newest;  // id, base_id
  {
    StatementUse rows =
        Use("SELECT id, base_id FROM announcements WHERE kind = ? AND (base_id = 0) = ? "
            "ORDER BY id DESC LIMIT ?");
    rows->Bind(1, static_cast<std::int64_t>(kind))
        .Bind(2, static_cast<std::int64_t>(keyframes ? 1 : 0))
        .Bind(3, kDictionarySamples);
    while (rows->Step()) newest.emplace_back(rows->Int(0), rows->Int(1));
    if (rows->failed()) return false;
  }
  until = kDictionarySamples - static_cast<std::int64_t>(newest.size());
  if (until > 0) return true;
  std::vector<std::pair<std::string, std::string>> samples;
  for (const auto& [id, base_id] : newest) {
    std::optional<std::string> record = DecodeRecord(id);
    std::optional<std::string> base = base_id != 0 ? DecodeRecord(base_id) : std::string();
    if (record && base) samples.emplace_back(std::move(*record), std::move(*base));
  }
  const std::optional<std::string> content = codec_.TrainDictionary(samples);
  if (!content) {
    until = kDictionarySamples;  // too little to learn from yet: more bodies first
    return true;
  }
  StatementUse insert =
      Use("INSERT INTO dictionaries (kind, keyframes, content) VALUES (?, ?, ?)");
  insert->Bind(1, static_cast<std::int64_t>(kind))
      .Bind(2, static_cast<std::int64_t>(keyframes ? 1 : 0))
      .BindBlob(3, *content);
  if (!insert->Run()) return false;
  StatementUse id = Use("SELECT last_insert_rowid()");
  if (!id->Step()) return false;
  dictionaries_.Add(id->Int(0), kind, keyframes, *content);
  return true;
}

std::int64_t SqliteArchiveStore::RaceId(std::string_view race_key, bool create,
                                        bool* failed) const {
  StatementUse find = Use("SELECT race_id FROM races WHERE race_key = ?");
  find->Bind(1, race_key);
  if (find->Step()) return find->Int(0);
  if (find->failed()) {
    *failed = true;
    return 0;
  }
  if (!create) return 0;
  StatementUse insert = Use("INSERT INTO races (race_key, race_date) VALUES (?, ?)");
  insert->Bind(1, race_key).Bind(2, static_cast<std::int64_t>(ReadInt(race_key.substr(0, 8))));
  if (!insert->Run()) {
    *failed = true;
    return 0;
  }
  StatementUse id = Use("SELECT last_insert_rowid()");
  return id->Step() ? id->Int(0) : 0;
}

void SqliteArchiveStore::Remember(std::int64_t id, const std::string& record) const {
  if (decoded_.size() >= kDecodedCacheSize) decoded_.clear();
  decoded_[id] = record;
}

void SqliteArchiveStore::RememberBase(std::int64_t id, const std::string& record) const {
  if (bases_.contains(id)) return;
  if (base_bytes_ + record.size() > kBaseCacheBytes) {
    bases_.clear();
    base_bytes_ = 0;
  }
  bases_.emplace(id, record);
  base_bytes_ += record.size();
}

const std::string* SqliteArchiveStore::Known(std::int64_t id) const {
  if (auto d = decoded_.find(id); d != decoded_.end()) return &d->second;
  if (auto b = bases_.find(id); b != bases_.end()) return &b->second;
  return nullptr;
}

void SqliteArchiveStore::Forget() const {
  decoded_.clear();
  bases_.clear();
  base_bytes_ = 0;
}

std::optional<std::vector<std::optional<std::string>>> SqliteArchiveStore::DecodeRows(
    std::span<const std::int64_t> ids, std::span<const std::int64_t> chains,
    TaskTeam* team) const {
  // The rows the records rest on, back along the base links to a record this connection knows
  // or to the keyframe.
  struct Row {
    std::int64_t base_id, step;
    size_t size;
    std::string body;
  };
  std::unordered_map<std::int64_t, Row> rows;
  std::unordered_map<std::int64_t, std::string> known;
  for (const std::int64_t id : ids) {
    for (std::int64_t at = id, step = -1;;) {
      if (rows.contains(at) || known.contains(at)) break;
      if (const std::string* cached = Known(at)) {
        known.emplace(at, *cached);
        break;
      }
      StatementUse row =
          Use("SELECT base_id, chain_step, record_size, body FROM announcements WHERE id = ?");
      row->Bind(1, at);
      if (!row->Step()) {
        if (row->failed()) return std::nullopt;
        break;  // a missing base: the record does not decode
      }
      // A base lies earlier in the same chain: a smaller step, the keyframe at 0.
      if (step >= 0 && row->Int(1) >= step) break;
      step = row->Int(1);
      DictionariesFor(row->Blob(3));
      rows.emplace(at, Row{row->Int(0), step, static_cast<size_t>(row->Int(2)),
                           std::string(row->Blob(3))});
      if (step == 0) break;
      at = row->Int(0);
    }
  }

  // The records, chain by chain (chains share no rows): on both lanes of the team, each with a
  // codec of its own, a chain's decoded rows kept for its other ids.
  std::map<std::int64_t, std::vector<size_t>> by_chain;
  for (size_t i = 0; i < ids.size(); ++i) by_chain[chains[i]].push_back(i);
  std::vector<const std::vector<size_t>*> chain_list;
  for (const auto& [chain, members] : by_chain) chain_list.push_back(&members);
  std::vector<std::optional<std::string>> records(ids.size());
  // Per chain, the records decoded at a common base step, remembered once the lanes are done.
  std::vector<std::vector<std::pair<std::int64_t, const std::string*>>> new_bases(
      chain_list.size());
  std::vector<std::unordered_map<std::int64_t, std::string>> chain_records(chain_list.size());
  const auto decode_chain = [&](int c, int lane) {
    RecordCodec& codec = lane == 0 ? codec_ : helper_codec_;
    std::unordered_map<std::int64_t, std::string>& decoded = chain_records[static_cast<size_t>(c)];
    for (size_t i : *chain_list[static_cast<size_t>(c)]) {
      std::vector<std::int64_t> path;
      const std::string* base = nullptr;
      for (std::int64_t at = ids[i];;) {
        if (auto d = decoded.find(at); d != decoded.end()) {
          base = &d->second;
          break;
        }
        if (auto k = known.find(at); k != known.end()) {
          base = &k->second;
          break;
        }
        const auto row = rows.find(at);
        if (row == rows.end()) break;
        path.push_back(at);
        if (row->second.step == 0) break;
        at = row->second.base_id;
      }
      bool ok = true;
      for (auto at = path.rbegin(); ok && at != path.rend(); ++at) {
        const Row& row = rows.at(*at);
        const bool keyframe = row.step == 0;
        std::optional<std::string> record;
        if (keyframe || base)
          record = codec.Decode(row.body, keyframe ? std::string_view() : std::string_view(*base),
                                row.size, &dictionaries_);
        ok = record.has_value();
        if (!ok) break;
        base = &(decoded[*at] = std::move(*record));
        if (IsCommonBase(row.step)) new_bases[static_cast<size_t>(c)].emplace_back(*at, base);
      }
      if (ok && base) records[i] = *base;
    }
  };
  if (team != nullptr && chain_list.size() > 1) {
    team->Run(static_cast<int>(chain_list.size()), decode_chain);
  } else {
    for (size_t c = 0; c < chain_list.size(); ++c) decode_chain(static_cast<int>(c), 0);
  }
  for (size_t i = 0; i < ids.size(); ++i)
    if (records[i]) Remember(ids[i], *records[i]);
  for (const auto& chain : new_bases)
    for (const auto& [id, record] : chain) RememberBase(id, *record);
  return records;
}

std::optional<std::string> SqliteArchiveStore::DecodeRecord(std::int64_t id) const {
  const std::int64_t chain = 0;
  std::optional<std::vector<std::optional<std::string>>> records =
      DecodeRows({&id, 1}, {&chain, 1}, nullptr);
  if (!records) return std::nullopt;
  return std::move(records->front());
}

bool SqliteArchiveStore::AppendOne(const ArchiveEntry& entry, ArchiveAppendOutcome& outcome) {
  bool failed = false;
  const std::int64_t race_id = RaceId(entry.race_key, true, &failed);
  if (failed || race_id == 0) return false;
  const std::int64_t digest = Digest(entry.record);

  // The same announcement already stored (the digest finds the candidates).
  std::vector<std::int64_t> candidates;
  {
    StatementUse same =
        Use("SELECT id FROM announcements WHERE race_id = ? AND kind = ? "
            "AND announced = ? AND digest = ?");
    same->Bind(1, race_id).Bind(2, entry.kind).Bind(3, entry.announced).Bind(4, digest);
    while (same->Step()) candidates.push_back(same->Int(0));
    if (same->failed()) return false;
  }
  for (std::int64_t candidate : candidates) {
    std::optional<std::string> stored = DecodeRecord(candidate);
    if (stored && *stored == entry.record) {
      ++outcome.duplicates;
      return true;
    }
  }

  // The chain goes on from the race and kind's last record, against the record of its base step,
  // or a keyframe starts a new one.
  std::int64_t keyframe_id = 0, step = 0, base_id = 0;
  std::optional<std::string> base;
  {
    StatementUse last =
        Use("SELECT id, keyframe_id, chain_step FROM announcements "
            "WHERE race_id = ? AND kind = ? ORDER BY id DESC LIMIT 1");
    last->Bind(1, race_id).Bind(2, entry.kind);
    if (last->Step() && last->Int(2) + 1 < kKeyframeInterval) {
      keyframe_id = last->Int(1);
      step = last->Int(2) + 1;
    }
    if (last->failed()) return false;
  }
  if (step > 0) {
    StatementUse base_row =
        Use("SELECT id FROM announcements WHERE race_id = ? AND kind = ? AND keyframe_id = ? "
            "AND chain_step = ?");
    base_row->Bind(1, race_id).Bind(2, entry.kind).Bind(3, keyframe_id).Bind(4, BaseStep(step));
    if (base_row->Step()) base_id = base_row->Int(0);
    if (base_row->failed()) return false;
    if (base_id != 0) base = DecodeRecord(base_id);
    if (!base) step = 0;  // a chain that does not decode is left behind: a keyframe starts anew
  }

  StatementUse next_id = Use("SELECT coalesce(max(id), 0) + 1 FROM announcements");
  if (!next_id->Step()) return false;
  const std::int64_t id = next_id->Int(0);
  if (step == 0) {
    keyframe_id = id;
    base_id = 0;
  }
  if (!TrainDictionaryWhenDue(entry.kind, step == 0)) return false;
  const std::string body =
      codec_.Encode(entry.record, base ? *base : std::string_view(), &dictionaries_);
  if (body.empty()) return false;
  StatementUse insert =
      Use("INSERT INTO announcements (id, race_id, kind, announced, fetched, source, "
          "record_size, digest, keyframe_id, chain_step, base_id, body) "
          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert->Bind(1, id)
      .Bind(2, race_id)
      .Bind(3, entry.kind)
      .Bind(4, entry.announced)
      .Bind(5, entry.fetched)
      .Bind(6, static_cast<std::int64_t>(entry.source))
      .Bind(7, static_cast<std::int64_t>(entry.record.size()))
      .Bind(8, digest)
      .Bind(9, keyframe_id)
      .Bind(10, step)
      .Bind(11, base_id)
      .BindBlob(12, body);
  if (!insert->Run()) return false;
  Remember(id, entry.record);
  if (IsCommonBase(step)) RememberBase(id, entry.record);
  ++outcome.added;
  return true;
}

ArchiveAppendOutcome SqliteArchiveStore::Append(std::span<const ArchiveEntry> entries) {
  ArchiveAppendOutcome outcome;
  const std::string cannot_write(CP932("ｵｯｽﾞ履歴に書き込めません"));
  if (!db_.Execute("BEGIN IMMEDIATE")) {
    outcome.error = Failure(cannot_write);
    return outcome;
  }
  for (const ArchiveEntry& entry : entries) {
    if (!AppendOne(entry, outcome)) {
      outcome = {};
      outcome.error = Failure(cannot_write);
      break;
    }
  }
  if (outcome.ok() && !db_.Execute("COMMIT")) outcome = {{}, {}, {}, {}, Failure(cannot_write)};
  if (!outcome.ok()) {
    db_.Execute("ROLLBACK");
    Forget();  // what this batch remembered was rolled back with it
    LoadDictionaries();  // and a dictionary it stored
    until_training_.clear();
  }
  return outcome;
}

ArchiveRead<std::vector<ArchiveEntry>> SqliteArchiveStore::Series(std::string_view race_key,
                                                                  int kind) const {
  const std::string cannot_read(CP932("ｵｯｽﾞ履歴を読めません"));
  ArchiveRead<std::vector<ArchiveEntry>> read;
  bool failed = false;
  const std::int64_t race_id = RaceId(race_key, false, &failed);
  if (failed) return {{}, Failure(cannot_read)};
  if (race_id == 0) return read;
  StatementUse rows =
      Use("SELECT id, announced, fetched, source, record_size, chain_step, base_id, "
          "body FROM announcements WHERE race_id = ? AND kind = ? ORDER BY id");
  rows->Bind(1, race_id).Bind(2, kind);
  std::unordered_map<std::int64_t, size_t> index_of;  // the records read so far, by id
  while (rows->Step()) {
    const bool keyframe = rows->Int(5) == 0;
    const auto base = index_of.find(rows->Int(6));
    std::optional<std::string> record;
    if (keyframe || base != index_of.end())
      record = codec_.Decode(
          rows->Blob(7),
          keyframe ? std::string_view() : std::string_view(read.value[base->second].record),
          static_cast<size_t>(rows->Int(4)), DictionariesFor(rows->Blob(7)));
    if (!record) return {{}, Undecodable(race_key, kind, rows->Int(1))};
    index_of[rows->Int(0)] = read.value.size();
    read.value.push_back({std::string(race_key), kind, rows->Int(1), rows->Int(2),
                          static_cast<ArchiveSource>(rows->Int(3)), std::move(*record)});
  }
  if (rows->failed()) return {{}, Failure(cannot_read)};
  std::stable_sort(read.value.begin(), read.value.end(),
                   [](const ArchiveEntry& a, const ArchiveEntry& b) {
                     return std::pair(a.announced, a.fetched) < std::pair(b.announced, b.fetched);
                   });
  return read;
}

ArchiveRead<std::optional<ArchiveEntry>> SqliteArchiveStore::AtOrBefore(std::string_view race_key,
                                                                        int kind,
                                                                        std::int64_t limit) const {
  const ArchiveLookup lookup{race_key, kind, limit};
  ArchiveRead<std::vector<std::optional<ArchiveEntry>>> read = AtOrBeforeEach({&lookup, 1}, nullptr);
  if (!read.ok()) return {{}, std::move(read.error)};
  return {std::move(read.value.front()), {}};
}

ArchiveRead<std::vector<std::optional<ArchiveEntry>>> SqliteArchiveStore::AtOrBeforeEach(
    std::span<const ArchiveLookup> lookups, TaskTeam* team) const {
  const std::string cannot_read(CP932("ｵｯｽﾞ履歴を読めません"));
  std::vector<std::optional<ArchiveEntry>> found(lookups.size());

  // 1. The row in force for each lookup, and its chain's keyframe.
  struct Target {
    size_t lookup;
    std::int64_t id, keyframe_id;
  };
  std::vector<Target> targets;
  std::map<std::string, std::int64_t, std::less<>> race_ids;
  for (size_t i = 0; i < lookups.size(); ++i) {
    const ArchiveLookup& lookup = lookups[i];
    auto race = race_ids.find(lookup.race_key);
    if (race == race_ids.end()) {
      bool failed = false;
      const std::int64_t id = RaceId(lookup.race_key, false, &failed);
      if (failed) return {{}, Failure(cannot_read)};
      race = race_ids.emplace(std::string(lookup.race_key), id).first;
    }
    if (race->second == 0) continue;
    StatementUse newest =
        Use("SELECT id, keyframe_id, announced, fetched, source FROM announcements "
            "WHERE race_id = ? AND kind = ? AND announced <= ? "
            "ORDER BY announced DESC, fetched DESC, id DESC LIMIT 1");
    newest->Bind(1, race->second).Bind(2, lookup.kind).Bind(3, lookup.announced_limit);
    if (!newest->Step()) {
      if (newest->failed()) return {{}, Failure(cannot_read)};
      continue;
    }
    targets.push_back({i, newest->Int(0), newest->Int(1)});
    found[i] = ArchiveEntry{std::string(lookup.race_key), lookup.kind, newest->Int(2),
                            newest->Int(3), static_cast<ArchiveSource>(newest->Int(4)), {}};
  }

  // 2. Their records.
  std::vector<std::int64_t> ids, chains;
  for (const Target& target : targets) {
    ids.push_back(target.id);
    chains.push_back(target.keyframe_id);
  }
  std::optional<std::vector<std::optional<std::string>>> records = DecodeRows(ids, chains, team);
  if (!records) return {{}, Failure(cannot_read)};
  for (size_t t = 0; t < targets.size(); ++t) {
    ArchiveEntry& entry = *found[targets[t].lookup];
    if (!(*records)[t]) return {{}, Undecodable(entry.race_key, entry.kind, entry.announced)};
    entry.record = std::move(*(*records)[t]);
  }
  return {std::move(found), {}};
}

ArchiveRead<std::vector<std::int64_t>> SqliteArchiveStore::AnnouncementTimes(
    std::string_view race_key) const {
  const std::string cannot_read(CP932("ｵｯｽﾞ履歴を読めません"));
  bool failed = false;
  const std::int64_t race_id = RaceId(race_key, false, &failed);
  if (failed) return {{}, Failure(cannot_read)};
  ArchiveRead<std::vector<std::int64_t>> read;
  if (race_id == 0) return read;
  StatementUse rows = Use(
      "SELECT DISTINCT announced FROM announcements WHERE race_id = ? ORDER BY announced");
  rows->Bind(1, race_id);
  while (rows->Step()) read.value.push_back(rows->Int(0));
  if (rows->failed()) return {{}, Failure(cannot_read)};
  return read;
}

ArchiveRead<std::vector<ArchiveRace>> SqliteArchiveStore::Races(int from_date, int to_date) const {
  ArchiveRead<std::vector<ArchiveRace>> read;
  StatementUse rows =
      Use("SELECT r.race_key, count(a.id), min(a.announced), max(a.announced) "
          "FROM races r JOIN announcements a ON a.race_id = r.race_id "
          "WHERE r.race_date BETWEEN ? AND ? GROUP BY r.race_id ORDER BY r.race_key");
  rows->Bind(1, static_cast<std::int64_t>(from_date)).Bind(2, static_cast<std::int64_t>(to_date));
  while (rows->Step())
    read.value.push_back(
        {std::string(rows->Text(0)), static_cast<int>(rows->Int(1)), rows->Int(2), rows->Int(3)});
  if (rows->failed()) return {{}, Failure(CP932("ｵｯｽﾞ履歴を読めません"))};
  return read;
}

ArchiveRead<ArchiveStats> SqliteArchiveStore::Counts() const {
  StatementUse counts =
      Use("SELECT count(*), count(DISTINCT race_id), coalesce(sum(record_size), 0) "
          "FROM announcements");
  if (!counts->Step()) return {{}, Failure(CP932("ｵｯｽﾞ履歴を読めません"))};
  return {ArchiveStats{counts->Int(0), counts->Int(1), counts->Int(2), 0}, {}};
}

std::vector<std::string> SqliteArchiveStore::Check(
    const std::function<std::string(const ArchiveEntry&)>& validate) const {
  std::vector<std::string> problems;
  StatementUse integrity = Use("PRAGMA integrity_check");
  while (integrity->Step())
    if (integrity->Text(0) != "ok")
      problems.push_back(std::string(CP932("ﾃﾞｰﾀﾍﾞｰｽの整合性検査：")) +
                         std::string(integrity->Text(0)));
  if (integrity->failed()) {
    problems.push_back(Failure(CP932("ｵｯｽﾞ履歴を検査できません")));
    return problems;
  }

  StatementUse rows =
      Use("SELECT a.id, r.race_key, a.kind, a.announced, a.fetched, a.source, "
          "a.record_size, a.digest, a.keyframe_id, a.chain_step, a.base_id, a.body "
          "FROM announcements a JOIN races r ON r.race_id = a.race_id "
          "ORDER BY a.race_id, a.kind, a.id");
  // The rows of the race and kind read so far: their chain, step and record (none when it did
  // not decode).
  struct Read {
    std::int64_t keyframe_id, step;
    std::optional<std::string> record;
  };
  std::unordered_map<std::int64_t, Read> group;
  std::string group_key;
  std::int64_t group_kind = 0;
  while (rows->Step()) {
    const std::string race_key(rows->Text(1));
    const std::int64_t kind = rows->Int(2), announced = rows->Int(3);
    if (race_key != group_key || kind != group_kind) {
      group_key = race_key;
      group_kind = kind;
      group.clear();
    }
    const std::string where =
        RaceAndKind(race_key, kind) + " " + AnnouncedText(announced) + std::string(CP932("："));
    const std::int64_t id = rows->Int(0), keyframe_id = rows->Int(8), step = rows->Int(9);
    const std::string_view body = rows->Blob(11);
    const bool keyframe = step == 0;
    const auto base = group.find(rows->Int(10));
    // A keyframe starts its chain; a delta's base is an earlier row of the same chain.
    const bool linked = keyframe ? keyframe_id == id && RecordCodec::IsKeyframe(body)
                                 : base != group.end() && base->second.keyframe_id == keyframe_id &&
                                       base->second.step < step;
    std::optional<std::string> record;
    if (!linked)
      problems.push_back(where + std::string(CP932("差分の連なりが切れています。")));
    else if (keyframe || base->second.record)
      record = codec_.Decode(body, keyframe ? std::string_view() : *base->second.record,
                             static_cast<size_t>(rows->Int(6)), DictionariesFor(body));
    if (linked && !record)
      problems.push_back(where + std::string(CP932("ﾚｺｰﾄﾞを復元できません。")));
    if (record && Digest(*record) != DigestBits(rows->Int(7)))
      problems.push_back(where + std::string(CP932("ﾚｺｰﾄﾞの検査値が合いません。")));
    const std::optional<ArchiveSource> source =
        ArchiveSourceFromNumber(static_cast<int>(rows->Int(5)));
    if (!source) problems.push_back(where + std::string(CP932("取得元が不明です。")));
    if (record && source) {
      std::string problem = validate(ArchiveEntry{race_key, static_cast<int>(kind), announced,
                                                  rows->Int(4), *source, *record});
      if (!problem.empty()) problems.push_back(std::move(problem));
    }
    group[id] = Read{keyframe_id, step, std::move(record)};
  }
  if (rows->failed()) problems.push_back(Failure(CP932("ｵｯｽﾞ履歴を検査できません")));
  return problems;
}

}  // namespace

ArchiveStoreOpening OpenSqliteArchiveStore(const fs::path& file, bool create) {
  auto store = std::make_unique<SqliteArchiveStore>(file, false);
  ArchiveStoreOpening opening;
  opening.error = store->Open(create, &opening.notice);
  if (opening.error.empty()) opening.store = std::move(store);
  return opening;
}

}  // namespace torvane
