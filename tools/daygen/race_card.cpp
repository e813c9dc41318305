// Planning of a generated day: venues, the twelve-race card of a venue, horses with names,
// jockeys and trainers, and each race's scenario.
#include "race_card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string_view>

#include "racing/bytes.h"
#include "racing/combinations.h"
#include "racing/cp932.h"
#include "rng.h"

namespace torvane::daygen {
namespace {

// Syllables that horse names are built from. The last five entries are two characters each, so
// KanaCount counts them as two.
constexpr std::array<std::string_view, 64> kKana = {
    "ア", "イ", "ウ", "エ", "オ", "カ", "キ", "ク",   "ケ",   "コ",   "サ",   "シ",  "ス",
    "セ", "ソ", "タ", "チ", "ツ", "テ", "ト", "ナ",   "ニ",   "ノ",   "ハ",   "ヒ",  "フ",
    "ホ", "マ", "ミ", "ム", "メ", "モ", "ヤ", "ユ",   "ヨ",   "ラ",   "リ",   "ル",  "レ",
    "ロ", "ワ", "ガ", "ギ", "グ", "ゴ", "ジ", "ズ",   "ゼ",   "ダ",   "デ",   "ド",  "バ",
    "ビ", "ブ", "ベ", "ボ", "パ", "ピ", "プ", "キャ", "シャ", "ティ", "ファ", "ヴィ"};
// Whole words. With chance 0.4 a horse name starts with one or two of them before syllables are
// added.
constexpr std::array<std::string_view, 40> kWords = {
    "スター",   "ブリーズ", "ロード",   "キング",   "クイーン",   "ドリーム", "フラッシュ",
    "ウインド", "ミラクル", "ルナ",     "ソレイユ", "エトワール", "ノヴァ",   "グロリア",
    "ヴェール", "ハヤテ",   "ヒカリ",   "ソラ",     "ユメ",       "ハナ",     "サクラ",
    "カゼ",     "ゴールド", "シルバー", "ブルー",   "レッド",     "ナイト",   "サニー",
    "ライト",   "メモリー", "ファイン", "グラン",   "マーチ",     "リズム",   "ボルト",
    "アロー",   "セイル",   "ホープ",   "ジーク",   "オーラ"};
// Surnames for trainers and jockeys. Each has at most three characters, so PersonNameUtf8 can
// always add an initial.
constexpr std::array<std::string_view, 40> kSurnames = {
    "佐藤", "鈴木",   "高橋",   "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
    "吉田", "山田",   "佐々木", "山口", "松本", "井上", "木村", "林",   "斎藤", "清水",
    "山崎", "森",     "池田",   "橋本", "阿部", "石川", "山下", "石井", "小川", "前田",
    "岡田", "長谷川", "藤田",   "後藤", "近藤", "村上", "遠藤", "青木", "坂本", "西村"};
// One-character given-name initials appended to a surname.
constexpr std::array<std::string_view, 20> kInitials = {"健", "隆", "誠", "豊", "勝", "翔", "大",
                                                        "一", "優", "和", "亮", "拓", "将", "光",
                                                        "浩", "雅", "幸", "直", "博", "修"};
// Place names that open the names of special and main races.
constexpr std::array<std::string_view, 36> kPlaces = {
    "稲村ケ崎", "由比ヶ浜",   "江の島", "多摩川", "相模湖", "芦ノ湖", "八ヶ岳",   "奥多摩",
    "鎌倉",     "湘南",       "麦秋",   "清洲",   "犬山",   "白川郷", "長良川",   "木曽川",
    "宝塚",     "六甲",       "須磨",   "摩耶",   "猪名川", "水無月", "あじさい", "ホンコン",
    "ジューン", "アハルテケ", "立夏",   "皐月",   "若葉",   "白百合", "青嵐",     "潮騒",
    "北斗",     "天の川",     "夕月",   "桜島"};

// Uniform choice from a list. Int takes inclusive bounds, as the other index draws in this code
// also assume, for example Int(0, 7) over eight distances.
template <size_t N>
std::string_view Pick(Rng& rng, const std::array<std::string_view, N>& list) {
  return list[static_cast<size_t>(rng.Int(0, static_cast<int>(N) - 1))];
}

// Katakana characters of a UTF-8 text made only of three-byte characters.
int KanaCount(const std::string& utf8) { return static_cast<int>(utf8.size() / 3); }

// Builds a katakana name of at most nine characters, optionally starting with two joined words,
// then padded with random syllables up to a drawn length.
std::string HorseNameUtf8(Rng& rng) {
  std::string name;
  if (rng.Chance(0.4)) {
    name = std::string(Pick(rng, kWords));
    std::string second(Pick(rng, kWords));
    // The second word is kept only if the pair fits in nine characters. For example, "スター" (3)
    // plus "ルナ" (2) gives 5 and is joined, while two five-character words would give 10 and the
    // second is dropped.
    if (KanaCount(name) + KanaCount(second) <= 9) name += second;
  }
  // The length target is at least two and at least what the words already gave, so syllables never
  // shorten the name. A nine-character start adds nothing.
  const int target = rng.Int(std::max(2, KanaCount(name)), 9);
  bool after_mark = name.empty();  // no "ン" or "ー" at the start or twice in a row
  while (KanaCount(name) < target) {
    std::string next(Pick(rng, kKana));
    const double u = rng.Uniform();
    const bool mark = !after_mark && u < 0.22;
    // When a mark is allowed, u below 0.12 gives "ン" and u from 0.12 to 0.22 gives "ー". The
    // syllable drawn just before is then discarded.
    if (mark) next = u < 0.12 ? "ン" : "ー";
    // Stops short of the target rather than overrun. For example, at eight characters a drawn "キャ"
    // would make ten, so the name ends at eight.
    if (KanaCount(name) + KanaCount(next) > 9) break;
    name += next;
    after_mark = mark;
  }
  return name;
}

// Surname plus, with chance 0.7, one initial.
std::string PersonNameUtf8(Rng& rng) {
  std::string name(Pick(rng, kSurnames));
  if (KanaCount(name) < 4 && rng.Chance(0.7)) name += Pick(rng, kInitials);
  return name;
}

// A pool of distinct people with distinct five-digit codes.
std::vector<Person> MakePeople(Rng& rng, int count, int code_base, std::set<std::string>& used) {
  std::vector<Person> people;
  while (static_cast<int>(people.size()) < count) {
    std::string name = Utf8ToCp932Lossy(PersonNameUtf8(rng));
    // The shared set keeps names distinct across the trainers and every venue's jockeys. Names are
    // compared after CP932 conversion, so two UTF-8 names that convert alike count as one.
    if (!used.insert(name).second) continue;
    // Codes step by seven from the base. Trainers (base 1000, 60 people) run 01001 to 01414, and
    // venue 0's jockeys (base 1500, 24 people) run 01501 to 01662, so the ranges do not overlap.
    people.push_back(
        {Format("%05d", code_base + static_cast<int>(people.size()) * 7 + 1), std::move(name)});
  }
  return people;
}

struct AgeGroup {
  std::string_view label;  // "２歳", "３歳以上", …
  int min_age, max_age;
};

enum class Kind { kNewcomer, kMaiden, kClass, kSpecial, kMain, kJump };

struct Slot {
  Kind kind;
  AgeGroup ages;
  // Zero for the kinds that have no class level.
  int class_level;  // 1..3 for kClass and kSpecial
};

// What kind of race race number r is at a venue in this month.
Slot RaceSlotPlan(int r, int month, bool jump, Rng& rng) {
  // Three-year-old maidens run through August, and two-year-olds appear from June. Before June the
  // older group is four and up instead of three and up.
  const bool three_year_maidens = month <= 8;
  const bool two_year_olds = month >= 6;
  const AgeGroup young2{"２歳", 2, 2};
  const AgeGroup young3{"３歳", 3, 3};
  const AgeGroup older = month >= 6 ? AgeGroup{"３歳以上", 3, 7} : AgeGroup{"４歳以上", 4, 8};
  const AgeGroup maiden = three_year_maidens ? young3 : young2;
  switch (r) {
    case 1:
    case 2:
    case 3:
      return {Kind::kMaiden, maiden, 0};
    case 4:
      if (jump) return {Kind::kJump, older, 0};
      return {Kind::kMaiden, maiden, 0};
    case 5:
      if (two_year_olds) return {Kind::kNewcomer, young2, 0};
      if (month <= 3) return {Kind::kNewcomer, young3, 0};
      return {Kind::kMaiden, young3, 0};
    case 6:
      // Race 6 changes with the month: a class-1 race for three-year-olds before June, a class-1
      // race for older horses in June, and a two-year-old maiden from July.
      if (!two_year_olds) return {Kind::kClass, young3, 1};
      if (month >= 7) return {Kind::kMaiden, young2, 0};
      return {Kind::kClass, older, 1};
    case 7:
      return {Kind::kClass, older, 1};
    case 8:
      return {Kind::kClass, older, rng.Int(1, 2)};
    case 9:
      return {Kind::kSpecial, older, 2};
    case 10:
      return {Kind::kSpecial, older, rng.Int(2, 3)};
    case 11:
      return {Kind::kMain, older, 0};
    default:
      // Race 12 and any later number.
      return {Kind::kClass, older, rng.Int(1, 2)};
  }
}

// Condition codes indexed by class level; index 0 is unused.
constexpr std::array<std::string_view, 4> kConditionOfLevel = {"", "005", "010", "016"};

std::string_view ClassName(int year, int level) {
  static constexpr std::array<std::string_view, 4> kOld = {"", "５００万下", "１０００万下",
                                                           "１６００万下"};
  static constexpr std::array<std::string_view, 4> kNew = {"", "１勝クラス", "２勝クラス",
                                                           "３勝クラス"};
  // Class names change at 2019, and level 0 gives an empty name.
  return year >= 2019 ? kNew[level] : kOld[level];
}

// Tracks 04, 05 and 07 take the left-handed course codes in PlaceCourse.
bool LeftHanded(const std::string& track) {
  return track == "04" || track == "05" || track == "07";
}

// Two-year-olds run 1800 m at most.
void PlaceCourse(Race& race, Kind kind, bool juvenile, Rng& rng) {
  static constexpr std::array<int, 7> kTurf = {1200, 1400, 1600, 1800, 2000, 2200, 2400};
  static constexpr std::array<int, 9> kDirt = {1000, 1150, 1200, 1400, 1600,
                                               1700, 1800, 1900, 2100};
  static constexpr std::array<int, 8> kJump = {2750, 2860, 2880, 3000, 3110, 3170, 3300, 3390};
  static constexpr std::array<int, 5> kJumpTrack = {52, 53, 54, 55, 56};
  // Jump distance and jump course code are drawn independently of each other.
  if (kind == Kind::kJump) {
    race.distance = kJump[static_cast<size_t>(rng.Int(0, 7))];
    race.track_type = kJumpTrack[static_cast<size_t>(rng.Int(0, 4))];
    return;
  }
  // Main races are on turf with chance 0.7, and other races with chance 0.5.
  const bool turf = rng.Chance(kind == Kind::kMain ? 0.7 : 0.5);
  const bool left = LeftHanded(race.track_code);
  if (turf) {
    // Juveniles draw only the first four turf distances, up to 1800 m.
    race.distance = kTurf[static_cast<size_t>(rng.Int(0, juvenile ? 3 : 6))];
    // On track 04, turf races have a 0.1 chance of becoming the 1000 m straight, replacing the
    // distance just drawn.
    if (race.track_code == "04" && rng.Chance(0.1)) {
      race.distance = 1000;
      race.track_type = 10;  // the straight course
      return;
    }
    race.track_type = (left ? 11 : 17) + (rng.Chance(0.4) ? 1 : 0);  // inner or outer course
  } else {
    // Juveniles draw only the first seven dirt distances, up to 1800 m.
    race.distance = kDirt[static_cast<size_t>(rng.Int(0, juvenile ? 6 : 8))];
    race.track_type = left ? 23 : 24;
  }
}

// Sets the condition, grade and weight rule along with the name. DrawWeight reads grade and
// weight_rule, so this must run before MakeHorses.
void NameRace(Race& race, const Slot& slot, int year, Rng& rng) {
  std::string name;
  const std::string ages(slot.ages.label);
  switch (slot.kind) {
    case Kind::kNewcomer:
      name = (rng.Chance(0.5) ? "サラ系" : "") + ages + "新馬";
      race.condition = "701";
      race.grade = ' ';
      race.weight_rule = '3';
      break;
    case Kind::kMaiden:
      name = (rng.Chance(0.5) ? "サラ系" : "") + ages + "未勝利";
      race.condition = "703";
      race.grade = ' ';
      race.weight_rule = '3';
      break;
    case Kind::kClass:
      name = ages + std::string(ClassName(year, slot.class_level));
      race.condition = std::string(kConditionOfLevel[static_cast<size_t>(slot.class_level)]);
      race.grade = ' ';
      // A single-age group gets rule '3' and an age range gets rule '4'.
      race.weight_rule = slot.ages.min_age == slot.ages.max_age ? '3' : '4';
      break;
    case Kind::kSpecial:
      name = std::string(Pick(rng, kPlaces)) + (slot.class_level == 3 ? "ステークス" : "特別");
      race.condition = std::string(kConditionOfLevel[static_cast<size_t>(slot.class_level)]);
      race.grade = 'E';
      race.weight_rule = rng.Chance(0.3) ? '1' : '4';
      break;
    case Kind::kMain: {
      static constexpr std::array<std::string_view, 4> kSuffix = {"ステークス", "記念", "賞",
                                                                  "カップ"};
      name = std::string(Pick(rng, kPlaces)) + std::string(Pick(rng, kSuffix));
      race.condition = "999";
      const double u = rng.Uniform();
      // Grade A with chance 0.04, B with 0.08, C with 0.18, and E otherwise.
      race.grade = u < 0.04 ? 'A' : u < 0.12 ? 'B' : u < 0.3 ? 'C' : 'E';
      // Grade A main races always use rule '4'. The others use '1' with chance 0.4, else '2'.
      race.weight_rule = race.grade == 'A' ? '4' : rng.Chance(0.4) ? '1' : '2';
      break;
    }
    case Kind::kJump: {
      const bool open = rng.Chance(0.3);
      name = "障害" + ages + (open ? "オープン" : "未勝利");
      race.condition = open ? "999" : "703";
      race.grade = ' ';
      race.weight_rule = '4';
      break;
    }
  }
  race.name = Utf8ToCp932Lossy(name);
}

// Field sizes lean towards full fields: 1 - u^3 puts most of the weight near the maximum.
int DrawFieldSize(const DayGenOptions& o, Kind kind, Rng& rng) {
  const double u = rng.Uniform();
  const int span = o.max_runners - o.min_runners + 1;
  // For example, with 8 to 16 runners the span is 9. A draw of u = 0.5 gives floor(9 × 0.875) = 7,
  // so 15 runners. A draw of u = 0 gives 17, which the clamp brings back to 16.
  int n = o.min_runners + static_cast<int>(std::floor(span * (1.0 - u * u * u)));
  n = std::clamp(n, o.min_runners, o.max_runners);
  // Jump fields stop at 14 unless min_runners is higher.
  if (kind == Kind::kJump) n = std::min(n, std::max(14, o.min_runners));
  return n;
}

int DrawWeight(const Race& race, const Horse& horse, Kind kind, int month, Rng& rng) {
  // Base weight by age, with three-year-olds heavier through May. A jump race overrides the age
  // base, and sex 2 takes 20 off.
  int base = horse.age == 2 ? 550 : horse.age == 3 ? (month <= 5 ? 570 : 550) : 580;
  if (kind == Kind::kJump) base = 600;
  if (horse.sex == 2) base -= 20;
  if (race.weight_rule == '1') {  // handicap: by ability, in half kilos
    // The handicap replaces every earlier adjustment and uses steps of 5. For example, strength e
    // gives log 1, times 3 is 3, so 540 + 15 = 555, and strength 1 gives 540. This needs
    // horse.strength to be set first.
    base = 540 + static_cast<int>(std::lround(std::log(horse.strength) * 3.0)) * 5;
    base = std::clamp(base, 480, 600);
  } else if (race.weight_rule == '2') {
    base += rng.Int(0, 3) * 10;
  }
  // Ungraded flat races give a 0.1 chance of a further cut of 10 to 40.
  if (race.grade == ' ' && kind != Kind::kJump && rng.Chance(0.1)) base -= rng.Int(1, 4) * 10;
  return base;
}

void MakeHorses(Race& race, const Slot& slot, const DayGenOptions& o, int year,
                const std::vector<Person>& jockeys, const std::vector<Person>& trainers,
                std::set<std::string>& used_names, Rng& rng) {
  const int n = DrawFieldSize(o, slot.kind, rng);
  // The spread of the log-normal strengths, from 0.85 to just under 1.15.
  const double spread = 0.85 + 0.3 * rng.Uniform();
  std::vector<size_t> jockey_order(jockeys.size());
  for (size_t i = 0; i < jockey_order.size(); ++i) jockey_order[i] = i;
  // Fisher–Yates shuffle of the venue's jockeys. A field no larger than the jockey pool has no
  // repeated rider.
  for (size_t i = jockey_order.size(); i > 1; --i) {
    std::swap(jockey_order[i - 1], jockey_order[static_cast<size_t>(rng.Int(0, int(i) - 1))]);
  }
  // Jump runners are at least three years old.
  const int min_age = slot.kind == Kind::kJump ? std::max(3, slot.ages.min_age) : slot.ages.min_age;
  for (int h = 1; h <= n; ++h) {
    Horse horse;
    horse.number = h;
    horse.bracket = BracketOf(n, h);
    // Older groups lean young: most runners are at the group's lowest ages.
    horse.age =
        std::min(slot.ages.max_age,
                 min_age + static_cast<int>(std::floor(std::pow(rng.Uniform(), 2.0) * 5.0)));
    // The first four digits are the birth year, year minus age.
    horse.reg_no = Format("%04d10%04d", year - horse.age, rng.Int(0, 9999));
    // Names are redrawn until none is used anywhere on the day, since used_names is shared by
    // every race.
    do {
      horse.name = Utf8ToCp932Lossy(HorseNameUtf8(rng));
    } while (!used_names.insert(horse.name).second);
    const double u = rng.Uniform();
    // Horses of three or younger are sex 1 or 2 only. Older horses split 0.55 sex 1, 0.33 sex 2
    // and 0.12 sex 3.
    horse.sex = horse.age <= 3 ? (u < 0.55 ? 1 : 2) : (u < 0.55 ? 1 : u < 0.88 ? 2 : 3);
    horse.strength = std::exp(spread * rng.Normal());
    horse.trainer = trainers[static_cast<size_t>(rng.Int(0, int(trainers.size()) - 1))];
    // The modulo reuses jockeys once the field exceeds the pool.
    horse.jockey = jockeys[jockey_order[static_cast<size_t>(h - 1) % jockey_order.size()]];
    horse.weight = DrawWeight(race, horse, slot.kind, o.month, rng);
    race.horses.push_back(std::move(horse));
  }
}

// Scratches, snapshots, results and forced cases of one race.
void PlanScenario(Race& race, const DayGenOptions& o) {
  // A separate stream, so the scenario does not depend on how many draws the card used.
  Rng rng(MixSeed({race.stream, static_cast<uint64_t>(Stream::kScenario)}));
  race.early_card = rng.Chance(o.early_card_rate);
  race.has_first = !rng.Chance(o.missing_first_rate);
  race.has_second = !rng.Chance(o.missing_second_rate);
  race.finished = rng.Chance(o.finished_rate);
  race.force_tie = rng.Chance(o.tie_rate);
  // Huge trios need at least ten registered horses, counting scratched ones.
  race.huge_trio = rng.Chance(o.huge_trio_rate) && race.horses.size() >= 10;
  race.dead_heat = rng.Chance(o.dead_heat_rate) && race.finished;
  const int n = static_cast<int>(race.horses.size());
  const int keep = std::min(n, 3);  // at least three starters stay (fewer only in tiny fields)
  int starters = n;
  for (Horse& horse : race.horses) {
    // Both draws happen for every horse, even when no scratch is allowed, so later draws stay
    // aligned.
    const bool scratch = rng.Chance(o.scratch_rate);
    const bool early = rng.Chance(0.5);
    // Scratches stop once only three starters remain, so a field of three or fewer never loses a
    // horse.
    if (scratch && starters > keep) {
      horse.scratch = early ? Scratch::kEarly : Scratch::kLate;
      --starters;
    }
  }
  // Minutes after midnight: the first snapshot falls between 9:37 and 9:42.
  race.first_minutes = 9 * 60 + 40 + rng.Int(-3, 2);
  race.second_minutes = race.post_minutes - 20 + rng.Int(-2, 2);
  // Keeps the second snapshot after the first even when the post time is early.
  if (race.second_minutes <= race.first_minutes) race.second_minutes = race.first_minutes + 1;
}

}  // namespace

Day PlanDay(const DayGenOptions& o) {
  Day day;
  day.year = o.year;
  day.month = o.month;
  day.day = o.day;
  // A yyyymmdd number; for example, 14 June 2020 gives 20200614.
  const uint64_t date = static_cast<uint64_t>(o.year * 10000 + o.month * 100 + o.day);
  Rng day_rng(MixSeed({o.seed, date}));

  std::vector<std::string> tracks = o.track_codes;
  if (tracks.empty()) {
    std::vector<int> codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; i < o.venues; ++i) {
      // A partial shuffle picks o.venues distinct codes from 01 to 10, so o.venues must not exceed
      // ten.
      std::swap(codes[static_cast<size_t>(i)], codes[static_cast<size_t>(day_rng.Int(i, 9))]);
      tracks.push_back(Format("%02d", codes[static_cast<size_t>(i)]));
    }
  }
  // Sorting sets the venue index v used for jockey codes and post times.
  std::sort(tracks.begin(), tracks.end());

  std::set<std::string> used_people;
  // Trainers are shared by every venue, while each venue draws its own 24 jockeys.
  const std::vector<Person> trainers = MakePeople(day_rng, 60, 1000, used_people);
  std::set<std::string> used_names;
  for (size_t v = 0; v < tracks.size(); ++v) {
    const std::string& track = tracks[v];
    const int meeting = day_rng.Int(1, 5);
    const int day_number = day_rng.Int(1, 8);
    // Tracks 01 and 02 never have jump days; others have one with chance 0.35.
    const bool jump_day = track != "01" && track != "02" && day_rng.Chance(0.35);
    const std::vector<Person> jockeys =
        MakePeople(day_rng, 24, 1500 + static_cast<int>(v) * 200, used_people);
    for (int r = 1; r <= o.races_per_venue; ++r) {
      Race race;
      race.track_code = track;
      race.meeting = meeting;
      race.day_number = day_number;
      race.race_number = r;
      // Each race's seed comes from the run seed, date, track number and race number, so its card
      // draws are independent of other races.
      race.stream = MixSeed(
          {o.seed, date, static_cast<uint64_t>(std::stoi(track)), static_cast<uint64_t>(r)});
      Rng rng(MixSeed({race.stream, static_cast<uint64_t>(Stream::kCard)}));
      const Slot slot = RaceSlotPlan(r, o.month, jump_day, rng);
      NameRace(race, slot, o.year, rng);
      // Juvenile when the age group tops out at two.
      PlaceCourse(race, slot.kind, slot.ages.max_age == 2, rng);
      // Post time is 10:00 plus 35 minutes per race and 5 minutes per venue index. PlanScenario
      // reads it, so it must be set first.
      race.post_minutes = 600 + 35 * (r - 1) + 5 * static_cast<int>(v);
      MakeHorses(race, slot, o, o.year, jockeys, trainers, used_names, rng);
      PlanScenario(race, o);
      day.races.push_back(std::move(race));
    }
  }
  return day;
}

}  // namespace torvane::daygen
