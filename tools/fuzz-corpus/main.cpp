// torvane-fuzz-corpus: remakes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>)
// from the day generator and the market simulator.
//
//     torvane-fuzz-corpus [CORPUS_DIR]     (default: tests/fuzz/corpus of the source tree)
//
// Each target's folder gets files named seed-*; older seed-* files are removed first, every other
// file (the reproducers of findings, repro-*) stays. The same program always writes the same
// bytes. Day files are cut to a few races of few runners and their lines lose their trailing
// blanks (the loader reads a short line as blank-padded), so the whole corpus stays small.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "acquire/bridge_protocol.h"
#include "day_generator.h"
#include "fuzz/fuzz_day.h"
#include "fuzz/fuzz_support.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/records.h"
#include "service_generator.h"
#include "shell/atomic_file.h"
#include "shell/settings_file.h"
#include "shell/settings_keys.h"

namespace {

using namespace torvane;
namespace fs = std::filesystem;
using Chunks = std::vector<std::pair<size_t, std::string>>;

std::string Cp(std::string_view utf8) { return Utf8ToCp932Lossy(utf8); }

std::string TrimLineEnds(std::string_view text) {
  std::vector<std::string> lines = SplitLines(text);
  for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
  return JoinLinesCrLf(lines);
}

std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

class Corpus {
 public:
  explicit Corpus(fs::path root) : root_(std::move(root)) {}

  // Starts a target's folder: its old seeds removed.
  void Target(const std::string& name) {
    dir_ = root_ / name;
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().starts_with("seed-")) fs::remove(entry.path());
    count_ = 0;
  }
  void Add(std::string_view bytes) {
    const fs::path path = dir_ / ("seed-" + std::to_string(++count_));
    std::string error;
    if (!WriteFileAtomic(path, bytes, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    total_ += bytes.size();
  }
  size_t total() const { return total_; }

 private:
  fs::path root_;
  fs::path dir_;
  int count_ = 0;
  size_t total_ = 0;
};

// --- cp932 ---------------------------------------------------------------------------------------

void Cp932Seeds(Corpus& c) {
  c.Target("cp932_fuzz");
  const char* texts[] = {
      "東京11R ﾀﾞｰﾋﾞｰ ①②③⑳ ⅰⅱ ㈱ ～〜 －− ￢ ∥‖ ＼",
      "ｵｯｽﾞ自動取得 単複枠1回目ｵｯｽﾞ、を取りこみました。",
      "[Dir]\r\njikeiretu=C:\\競馬\\表\\Data\r\n",
  };
  for (const char* t : texts) {
    c.Add(t);
    c.Add(Cp(t));
  }
  // NEC row 13, NEC-selected IBM extensions and IBM extensions (codes that share characters),
  // a lead byte at the end, and invalid bytes.
  c.Add("\x87\x40\x87\x90\xED\x40\xEE\xEF\xFA\x40\xFA\x54\x81\xCA\xFC\x4B\x81");
  c.Add("\x80\xA0\xFD\xFE\xFF\x82\x7F\x85\x40\xEF\x40 ]\x83\x5D\\");
  c.Add("\xEF\xBB\xBF\xC3\xA9\xED\xA0\x80\xF4\x90\x80\x80\xE2\x82\xAC\xC0\xAF");
}

// --- settings ------------------------------------------------------------------------------------

void SettingsSeeds(Corpus& c, const fs::path& scratch) {
  c.Target("settings_fuzz");
  // Every key of the table as the program writes them.
  const fs::path ini = scratch / "torvane.ini";
  fs::remove(ini);
  SettingsFile file(ini);
  for (const IntegerSetting& s : AllIntegerSettings()) Write(file, s, s.default_value + 1);
  for (const BoolSetting& s : AllBoolSettings()) Write(file, s, !s.default_value);
  Write(file, kDirJikeiretu, Cp("C:\\競馬\\時系列"));
  Write(file, kJvDataGetLastTime, JapanTime{2026, 6, 5, 20, 0, 0});
  std::string written = *ReadFileBytes(ini);
  c.Add(fuzz::JoinChunks({{0, written}, {1, "Time"}, {2, "First"}, {3, "930"}}));
  c.Add(fuzz::JoinChunks({{0, written}, {1, "Dir"}, {2, "jikeiretu"}, {3, Cp("｢D:\\ｵｯｽﾞ｣")}}));
  // The reader's corners: case, blanks, comments, quotes, duplicate sections, LF and lone CR,
  // a double-byte name whose second byte is "]", no final line end, hexadecimal integers.
  const std::string odd = Cp(
      "\xEF\xBB\xBF; comment\r\nstray=1\r\n [ time ] \r\n first = \"0x3AC\" \r\n;Second=5\r\n"
      "Second=$14\r\n[ゾ]\r\nk=1\n[SRFsim]\rMokuhyoHai='-12000'\r\n[Time]\r\nAutoRdataGet=99\r\n"
      "[Dir]\r\njikeiretu=｢｣\r\n[JvDataGet]\r\nLastTime=2026/02/30 10:00:00\r\n[locate\r\ntop=5");
  c.Add(fuzz::JoinChunks({{0, odd}, {1, "TIME"}, {2, "second"}, {3, " 45 "}}));
  c.Add(fuzz::JoinChunks({{0, odd}, {1, Cp("ゾ")}, {2, "k"}, {3, "\"quoted\""}}));
  c.Add(fuzz::JoinChunks({{0, ""}, {1, "locate"}, {2, "top"}, {3, "-2147483648"}}));
}

// --- signal horses -------------------------------------------------------------------------------

// Horse names of the generated day (SE positions of the name), trimmed.
std::vector<std::string> HorseNames(size_t count) {
  std::vector<std::string> names;
  for (const fuzz::FuzzDayFile& f : fuzz::FuzzDayFiles()) {
    if (!f.name_utf8.ends_with(".jvSEr")) continue;
    for (const std::string& line : Lines(f.bytes)) {
      std::string name = line.substr(static_cast<size_t>(se::kHorseName - 1), se::kHorseNameLen);
      name.erase(name.find_last_not_of(' ') + 1);
      if (!name.empty() && names.size() < count) names.push_back(name);
    }
  }
  return names;
}

void SignalHorseSeeds(Corpus& c) {
  c.Target("signal_horses_fuzz");
  const std::vector<std::string> names = HorseNames(8);
  std::vector<std::string> file_names(names.begin(), names.begin() + 5);
  const std::string file = JoinLinesCrLf(file_names);
  c.Add(fuzz::JoinChunks({{0, file}, {1, names[5] + "\n" + names[6]}, {2, names[1]}, {3, "\x02\x03"}}));
  // Letters that differ in case only, an empty entry, LF-only and lone CR line ends, CP932
  // names whose second bytes look like ASCII letters.
  const std::string odd = "abc\r\nABD\r\n\r\nabc\n" + Cp("ア\rヂ\r\nＡ\r\nａ\r\n");
  c.Add(fuzz::JoinChunks({{0, odd}, {1, "Abc\nabd\n" + Cp("ア")}, {2, "ABC\n\nzz"}, {3, "\x01\xFF"}}));
  c.Add(fuzz::JoinChunks({{0, ""}, {1, ""}, {2, ""}, {3, "\x01\x01"}}));
}

// --- companion -----------------------------------------------------------------------------------

sim::DayService SimulatedDay() {
  using namespace std::chrono;
  const sys_days day = sys_days{year{2026} / June / 6};
  std::vector<sim::MeetingDay> days = sim::MeetingDays(day, day, 1);
  return sim::GenerateMeetingDay(days.at(0), 1);
}

// Lines of a file kept: the first, two in the middle and the last; or the first and the last.
// Companion records are only taken whole, so their lines keep their trailing blanks.
std::string FewLines(std::string_view text, bool fewer) {
  std::vector<std::string> lines = Lines(text);
  std::vector<std::string> kept;
  const size_t middle = fewer ? 0 : lines.size() / 2;
  for (size_t i : {size_t{0}, middle, middle + (fewer ? 0 : 1), lines.size() - 1})
    if (i < lines.size() && (kept.empty() || kept.back() != lines[i])) kept.push_back(lines[i]);
  return JoinLinesCrLf(kept);
}

void CompanionSeeds(Corpus& c, const sim::DayService& service) {
  c.Target("companion_fuzz");
  // The simulator's series of its first venue's races 1..9 as the companion files of slots 0..8.
  std::vector<const sim::ServiceFile*> series;
  for (const sim::ServiceFile& f : service.files)
    if (f.path.starts_with("companion/")) series.push_back(&f);
  // Every race gets its win and quinella series, the first race also its wide, exacta and trio
  // series (the first and the last announcement of each: the records are long).
  Chunks all, first_kinds;
  for (size_t i = 0; i < series.size() && i < 5 * static_cast<size_t>(fuzz::kFuzzDayRaces); ++i) {
    const size_t kind = static_cast<size_t>(series[i]->path.back() - '1');
    if (kind < 2 || i < 5) all.push_back({i, FewLines(series[i]->bytes, true)});
    if (i < 2) first_kinds.push_back({i, FewLines(series[i]->bytes, false)});
  }
  c.Add(fuzz::JoinChunks(all));
  // Day odds files that already hold lines (shorter than the slots, one of another width).
  first_kinds.push_back({45, "O1\r\n\r\n" + std::string(960, ' ') + "\r\n"});
  first_kinds.push_back({46, std::string(20, ' ')});
  c.Add(fuzz::JoinChunks(first_kinds));
}

// --- JV-Link streams -----------------------------------------------------------------------------

std::string Records(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

void JvStreamSeeds(Corpus& c, const sim::DayService& service) {
  c.Target("jv_stream_fuzz");
  // Stored data: the final card of the first two races, the next file, the results of the first.
  std::vector<std::string> card, results;
  for (const sim::ServiceFile& f : service.files) {
    if (f.path.find("_CARD2_") != std::string::npos) card = Lines(f.bytes);
    if (f.path.find("_RESULT_") != std::string::npos) results = Lines(f.bytes);
  }
  auto first_races = [](const std::vector<std::string>& lines, int races) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      if (l.starts_with("RA") && races-- == 0) break;
      out.push_back(l);
    }
    return out;
  };
  c.Add(std::string(1, '\0') + "#T20260605170000\r\n" + Records(first_races(card, 2)) + "#-1\r\n" +
        "#-3\r\n" + Records(first_races(results, 1)));

  // Odds: the generated day's stored odds lines of races 1 and 2 as delivered records, a newer
  // announcement of race 1, a file switch, an error code.
  std::vector<std::string> o1, o2, o5, ra, se, hr;
  for (const fuzz::FuzzDayFile& f : fuzz::FuzzDayFiles()) {
    std::vector<std::string> lines = Lines(f.bytes);
    if (f.name_utf8.ends_with(".jvO1")) o1 = lines;
    if (f.name_utf8.ends_with(".jvO2")) o2 = lines;
    if (f.name_utf8.ends_with(".jvO5")) o5 = lines;
    if (f.name_utf8.ends_with(".jvRA")) ra = lines;
    if (f.name_utf8.ends_with(".jvSEr")) se = lines;
    if (f.name_utf8.ends_with(".jvHR")) hr = lines;
  }
  auto delivered = [](std::string line, char category) {
    if (line.size() > 2) line[2] = category;
    return line;
  };
  std::vector<std::string> odds = {delivered(o1.at(0), '1'), delivered(o2.at(0), '1'),
                                   delivered(o1.at(2), '1'), delivered(o1.at(1), '3'),
                                   delivered(o5.at(0), '1')};
  c.Add(std::string(1, '\1') + Records(odds) + "#-1\r\n" + Records({delivered(o1.at(3), '3')}) +
        "#-502\r\n");

  // Results: the race card, the runners and the payoffs of race 1, a record of the wrong length.
  std::vector<std::string> result_lines = {delivered(ra.at(0), '7')};
  for (int h = 0; h < 6; ++h)
    if (!se.at(static_cast<size_t>(h)).starts_with(" ")) result_lines.push_back(delivered(se.at(static_cast<size_t>(h)), '7'));
  if (!hr.empty()) result_lines.push_back(delivered(hr.at(0), '1'));
  result_lines.push_back("SE7short");
  c.Add(std::string(1, '\2') + Records(result_lines) + "#-1\r\n");
}

// --- day pipeline --------------------------------------------------------------------------------

// The chunk of a generated day file (day_pipeline_fuzz's numbering); -1 for none.
int PipelineChunk(const std::string& name_utf8) {
  const std::pair<const char*, int> ends[] = {{".jvRA", 0}, {".jvHR", 1}, {".jvO1", 2}, {".jvO2", 3},
                                              {".jvO3", 4}, {".jvO4", 5}, {".jvO5", 6}};
  for (const auto& [ext, chunk] : ends)
    if (name_utf8.ends_with(ext)) return chunk;
  if (name_utf8.ends_with(".jvSEr")) {
    // The day part and the venue's track name.
    for (int t = 1; t <= 10; ++t) {
      const std::string code = (t < 10 ? "0" : "") + std::to_string(t);
      if (name_utf8.find(Cp932ToUtf8Lossy(TrackName2(code))) != std::string::npos) return 6 + t;
    }
  }
  return -1;
}

// The odds records are most of a day's bytes and end in a vote total, so trimming does not
// shorten them: the quinella odds keep their first four races, the wide, exacta and trio odds
// their first race; the other lines of those files are empty.
std::string FirstRacesOnly(std::string_view odds_file, size_t races) {
  std::vector<std::string> lines = Lines(odds_file);
  for (size_t i = 2 * races; i < lines.size(); ++i) lines[i].clear();
  return JoinLinesCrLf(lines);
}

Chunks DayChunks(const DayGenOptions& options) {
  Chunks chunks;
  for (const GeneratedFile& f : GenerateDay(options)) {
    const int chunk = PipelineChunk(f.name_utf8);
    if (chunk < 0) continue;
    std::string bytes = f.bytes;
    if (chunk == 3) bytes = FirstRacesOnly(bytes, 4);
    if (chunk >= 4 && chunk <= 6) bytes = FirstRacesOnly(bytes, 1);
    chunks.push_back({static_cast<size_t>(chunk), TrimLineEnds(bytes)});
  }
  return chunks;
}

// A bridge conversation: hello, welcome, an open, a batch of the simulated day's card records
// (CP932 as stored) with a file switch and the end, a close; also a refusal and a failure.
void BridgeFrameSeeds(Corpus& c, const sim::DayService& service) {
  using namespace torvane::bridge;
  c.Target("bridge_frame_fuzz");
  std::vector<std::string> card;
  for (const sim::ServiceFile& f : service.files)
    if (f.path.find("_CARD2_") != std::string::npos) card = Lines(f.bytes);
  if (card.size() > 3) card.resize(3);
  Frame batch{FrameType::kReply, {0}, {}};
  for (const std::string& record : card) {
    batch.ints.insert(batch.ints.end(), {static_cast<std::int32_t>(record.size() + 2),
                                         static_cast<std::int32_t>(record.size() + 2)});
    batch.bytes.insert(batch.bytes.end(), {record + "\r\n", "20260605170000_CARD2_20260606.jvd"});
  }
  batch.ints.insert(batch.ints.end(), {-1, 60000, 0, 60000});
  batch.bytes.insert(batch.bytes.end(), {"", "", "", ""});
  batch.ints[0] = static_cast<std::int32_t>(card.size() + 2);
  const std::string conversation =
      EncodeFrame(HelloFrame("0123456789abcdef")) +
      EncodeFrame(Frame{FrameType::kWelcome, {kProtocolVersion}, {}}) +
      EncodeFrame(CallFrame(Operation::kInit, {}, {"RE731902/VE580617/TorvaneJDL/Version.1.32"})) +
      EncodeFrame(CallFrame(Operation::kOpen, {2}, {"RACE", "20260601000000"})) +
      EncodeFrame(Frame{FrameType::kReply, {0, 3, 3}, {"20260605170000"}}) +
      EncodeFrame(CallFrame(Operation::kReadBatch, {60000, 200})) + EncodeFrame(batch) +
      EncodeFrame(CallFrame(Operation::kClose)) + EncodeFrame(Frame{FrameType::kReply, {0}, {}});
  c.Add(std::string(1, '\x06') + conversation);
  c.Add(std::string(1, '\xff') +
        EncodeFrame(CallFrame(Operation::kRTOpen, {}, {"0B30", "2026060605010101"})) +
        EncodeFrame(RefusedFrame(RefusalReason::kBadToken, "wrong token")) +
        EncodeFrame(FailureFrame(-401, "the JV-Link call hung; its worker was replaced")));
}

void DayPipelineSeeds(Corpus& c) {
  c.Target("day_pipeline_fuzz");
  const DayGenOptions plain = fuzz::FuzzDayOptions();
  c.Add(fuzz::JoinChunks(DayChunks(plain)));

  // Two venues with every unusual race the generator makes, the RA file filled to 36 lines with
  // the blank lines first; the settings and the signal-horse list of the application folder;
  // button presses (a sort, the trio simulation, the second snapshots).
  DayGenOptions odd = plain;
  odd.seed = 11;
  odd.venues = 2;
  odd.track_codes = {"06", "09"};
  odd.races_per_venue = 5;
  odd.min_runners = 5;
  odd.max_runners = 7;
  odd.scratch_rate = 0.15;
  odd.missing_first_rate = 0.2;
  odd.missing_second_rate = 0.2;
  odd.finished_rate = 0.8;
  odd.tie_rate = 0.3;
  odd.dead_heat_rate = 0.3;
  odd.early_card_rate = 0.2;
  odd.pad_ra_to_36 = true;
  odd.pad_ra_first = true;
  Chunks chunks = DayChunks(odd);
  chunks.push_back({17, "[Time]\r\nFirst=1000\r\nSecond=10\r\n[SRFsim]\r\nMokuhyoHai=5000\r\nKaitensu=20\r\n"});
  const std::vector<std::string> names = HorseNames(3);
  chunks.push_back({18, JoinLinesCrLf(names)});
  chunks.push_back({19, std::string("\x0D\x07\x08\x1B\x04", 5)});
  c.Add(fuzz::JoinChunks(chunks));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(TORVANE_FUZZ_CORPUS_DIR);
  const fs::path scratch = fs::temp_directory_path() / ("torvane-fuzz-corpus-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  Corpus corpus(root);
  const sim::DayService service = SimulatedDay();
  Cp932Seeds(corpus);
  SettingsSeeds(corpus, scratch);
  SignalHorseSeeds(corpus);
  CompanionSeeds(corpus, service);
  JvStreamSeeds(corpus, service);
  DayPipelineSeeds(corpus);
  BridgeFrameSeeds(corpus, service);
  fs::remove_all(scratch);
  std::printf("seed corpus written to %s (%zu bytes)\n", root.string().c_str(), corpus.total());
  return 0;
}
