// A meeting day folder of arbitrary files loaded as the command-line tool loads it (the whole day
// load with its derivation), then every race of the day selected through the race pipeline, with
// button presses, and the last race's model and paint rules turned into the JSON of `race`.
//
// Input chunks (fuzz_support.h): the files of the application folder, by chunk number:
//   0 RA, 1 HR, 2..6 O1..O5, 7..16 the SE files of venue codes 01..10, 17 torvane.ini,
//   18 memoba.mem, 19 button presses (one byte each, applied after every selection; with this
//   chunk the last race's model also goes through the JSON of `race`).
// Files without a chunk are missing. The day is 2026年06月06日 (the seed corpus's day).
// Properties checked: no exception escapes the load, the pipeline or the JSON (every text the
// JSON carries must be valid UTF-8); a load either gives a race list of at least nine races or
// stops with a message; every race of the list can be selected.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/day_session.h"
#include "cli/race_json.h"
#include "fuzz/fuzz_support.h"
#include "pipeline/race_pipeline.h"
#include "racing/code_tables.h"
#include "racing/cp932.h"
#include "racing/day_files.h"
#include "shell/app_dir.h"
#include "shell/settings_keys.h"

namespace {

using namespace torvane;

constexpr size_t kButtonChunk = 19;
constexpr size_t kChunks = 20;
constexpr size_t kMaxPresses = 6;
const char* const kDayUtf8 = "2026年06月06日";

const FixedClock kClock({2026, 6, 6, 12, 0, 0});

// The CP932 file name of chunk i, relative to the application folder.
std::string FileName(size_t i, const std::string& entry) {
  if (i == 0) return "Data/" + entry + std::string(kExtRA);
  if (i == 1) return "Data/" + entry + std::string(kExtHR);
  if (i <= 6) return "Data/" + entry + std::string(kExtOdds[i - 1]);
  if (i <= 16) {
    char code[3] = {static_cast<char>('0' + (i - 6) / 10), static_cast<char>('0' + (i - 6) % 10), 0};
    return "Data/" + entry + std::string(TrackName2(code)) + std::string(kExtSE);
  }
  if (i == 17) return std::string(kSettingsFileName);
  return std::string(kSignalHorseFileName);
}

void Press(RacePipeline& pipeline, unsigned char b) {
  const int arg = b >> 3;
  switch (b & 7) {
    case 0: pipeline.PressOzSnapshot(1 + arg % 2); break;
    case 1: pipeline.PressSrfHorse(1 + arg % 18); break;
    case 2: pipeline.PressDeSnapshot(1 + arg % 2); break;
    case 3: pipeline.PressNinkiSnapshot(1 + arg % 2); break;
    case 4: pipeline.PressVoteSnapshot(1 + arg % 2); break;
    case 5: pipeline.Sort(static_cast<SortKey>(arg % 7)); break;
    case 6: pipeline.SetTrioSettings(1000 + (arg % 10) * 5000, 1 + arg * 25); break;
    default: pipeline.RunTrioSimulation(); break;
  }
}

void CheckJson(const RaceModel& model, const RaceContext& ctx) {
  nlohmann::json out = cli::RaceModelJson(model);
  out["styles"] = cli::StylesJson(model, ctx);
  std::string text = out.dump(1);  // throws on a text that is not UTF-8
  FUZZ_CHECK(!text.empty(), "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFolder folder("day-pipeline");
  static const std::string entry = Utf8ToCp932Lossy(kDayUtf8);
  folder.Clear();
  const std::filesystem::path app_dir = folder.path();
  std::filesystem::create_directories(app_dir / "Data");

  std::string buttons;
  bool json = false;
  for (const fuzz::Chunk& c : fuzz::SplitChunks(data, size, kChunks)) {
    if (c.file == kButtonChunk) {
      buttons = std::string(c.bytes.substr(0, kMaxPresses));
      json = true;
      continue;
    }
    std::optional<std::string> name = NativeFileName(FileName(c.file, entry));
    FUZZ_CHECK(name.has_value(), "");
    fuzz::WriteScratchFile(app_dir / *name, c.bytes);
  }

  cli::DaySession session(app_dir, kClock);
  try {
    session.Load(kDayUtf8);
  } catch (const cli::CliError& e) {
    FUZZ_CHECK(!e.message_cp932.empty(), "a stopped load without a message");
    return 0;
  }
  const int races = static_cast<int>(session.race_list().size());
  FUZZ_CHECK(races >= kMinimumRaces && races <= kSlotCount, std::to_string(races));

  RaceModel model;
  RacePipeline pipeline(session.day(), model, session.PipelineSettingsFor(std::nullopt, std::nullopt));
  pipeline.SelectRace(0, races);
  for (int position = 0; position < races; ++position) {
    session.CheckRace(position);
    pipeline.SelectRace(position, races);
    FUZZ_CHECK(pipeline.current_slot() == position, std::to_string(position));
    for (unsigned char b : buttons) Press(pipeline, b);
  }
  // The JSON of the last race only, and only for inputs with a button chunk: it costs more than
  // the load and all the selections together.
  if (json) CheckJson(model, pipeline.Context());
  return 0;
}
