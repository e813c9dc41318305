/*
 * Builds the tab-separated CP932 texts that the copy window and the copy command put on the
 * clipboard, with CR LF after every line. CopyText writes a title line from Title plus the day and
 * race entries, then hands the same output string to one table writer chosen by CopyKind. The cell
 * helpers give a missing value, zero or below, the blanks of its format's width, so a column keeps
 * its width whether or not it has data. CopyKinds is the one table of kinds, CLI names and button
 * captions that the name lookup also reads.
 */
#include "export/clipboard_texts.h"

#include "racing/bytes.h"
#include "racing/code_tables.h"
#include "racing/combinations.h"
#include "racing/cp932.h"

namespace torvane {
namespace {

constexpr std::string_view kTab = "\t";
constexpr std::string_view kEol = "\r\n";

// An odds or share of zero or below counts as missing: 12.3 gives "  12.3" and 0 gives six blanks.
std::string OddsCell(double v) { return v > 0 ? Format("%6.1f", v) : std::string(6, ' '); }
std::string ShareCell(double v) { return v > 0 ? Format("%5.1f", v) : std::string(5, ' '); }
std::string RankCell(int v) { return v >= 1 ? Format("%2d", v) : std::string(2, ' '); }

// The weight is stored as tenths in text: "550" reads as 550 and prints as "55.0"; zero, below or
// unreadable as zero gives four blanks.
std::string WeightCell(std::string_view tenths) {
  long long n = ReadInt(tenths);
  return n >= 1 ? Format("%4.1f", n / 10.0) : std::string(4, ' ');
}

// Codes "1" to "3" map to sex marks; any other code gives two blanks, the same two-byte width in
// CP932 as one kanji or two half-width katakana.
std::string_view SexMark(std::string_view code) {
  if (code == "1") return CP932("牡");
  if (code == "2") return CP932("牝");
  if (code == "3") return CP932("ｾﾝ");
  return "  ";
}

// Cells are joined by tabs with none before the first or after the last, and every line ends with
// CR LF, so an empty list yields a bare line end.
void Line(std::string& out, std::initializer_list<std::string_view> cells) {
  bool first = true;
  for (std::string_view c : cells) {
    if (!first) out += kTab;
    out += c;
    first = false;
  }
  out += kEol;
}

// Horse numbers run from 1 to Horses(); the first index of each odds array is the snapshot, 1 or
// 2, matching the header's 1回目 and 2回目 columns.
void TanFuku(std::string& out, const RaceSlot& r) {
  out += CP932("馬番\t馬名\t単勝(1回目)\t単勝(2回目)\t複勝低(1回目)\t複勝高(1回目)\t複勝低(2回目)\t複勝高(2回目)");
  out += kEol;
  for (int h = 1; h <= r.Horses(); ++h)
    Line(out, {Format("%2d", h), r.HorseName[h].view(), OddsCell(r.TanOz[1][h]),
               OddsCell(r.TanOz[2][h]), OddsCell(r.FukuOzLow[1][h]), OddsCell(r.FukuOzHigh[1][h]),
               OddsCell(r.FukuOzLow[2][h]), OddsCell(r.FukuOzHigh[2][h])});
}

// Row c runs from 1 to N - 1, so index 0 of each array is never written; callers pass a count + 1.
// Each row is a space, the combination label, then a tab and an odds cell for each array in the
// order given, e.g. " label\t  12.3\t      " when the second snapshot has no odds.
template <size_t N>
void Combinations(std::string& out, std::string_view header, std::string_view (*label)(int),
                  std::initializer_list<const double (*)[N]> columns) {
  out += header;
  out += kEol;
  for (size_t c = 1; c < N; ++c) {
    out += " ";
    out += label(static_cast<int>(c));
    for (const double(*col)[N] : columns) {
      out += kTab;
      out += OddsCell((*col)[c]);
    }
    out += kEol;
  }
}

void CardHeader(std::string& out) {
  out += CP932(
      "馬番\t馬名\t性齢\t斤量\t騎手\t調教師\t単勝(1回目)\t単勝得票率(1回目)\t単人気(1回目)\t"
      "単勝(2回目)\t単勝得票率(2回目)\t単人気(2回目)\t連勝得票率(1回目)\t連人気(1回目)\t"
      "連勝得票率(2回目)\t連人気(2回目)\t複勝低(1回目)\t複人低(1回目)\t複勝高(1回目)\t"
      "複人高(1回目)\t複勝低(2回目)\t複人低(2回目)\t複勝高(2回目)\t複人高(2回目)\t確定着順\t"
      "確定人気\t確定オッズ");
  out += kEol;
}

void CardLines(std::string& out, const RaceSlot& r, const RaceAnalysis& a) {
  // The age is the race year, race key characters 1-4, minus characters 1-4 of the horse's
  // registration number: 2015 - 2011 gives " 4", and an age below 1 gives two blanks.
  long long race_year = ReadInt(FieldAt(r.RaceKey.view(), 1, 4));
  for (int h = 1; h <= r.Horses(); ++h) {
    long long age = race_year - ReadInt(FieldAt(r.RegNo[h].view(), 1, 4));
    std::string sex_age = std::string(SexMark(r.SexCode[h].view())) +
                          (age >= 1 ? Format("%2lld", age) : std::string(2, ' '));
    Line(out, {Format("%2d", h), r.HorseName[h].view(), sex_age, WeightCell(r.Weight[h].view()),
               r.JockeyName[h].view(), r.TrainerName[h].view(),
               OddsCell(r.TanOz[1][h]), ShareCell(a.TanTokuhyo[1][h]), RankCell(a.TanNinki[1][h]),
               OddsCell(r.TanOz[2][h]), ShareCell(a.TanTokuhyo[2][h]), RankCell(a.TanNinki[2][h]),
               ShareCell(a.UmarenTokuhyo[1][h]), RankCell(a.UmarenTokuhyoNinki[1][h]),
               ShareCell(a.UmarenTokuhyo[2][h]), RankCell(a.UmarenTokuhyoNinki[2][h]),
               OddsCell(r.FukuOzLow[1][h]), RankCell(a.FukuNinki[1][h]),
               OddsCell(r.FukuOzHigh[1][h]), RankCell(a.FukuHighNinki[1][h]),
               OddsCell(r.FukuOzLow[2][h]), RankCell(a.FukuNinki[2][h]),
               OddsCell(r.FukuOzHigh[2][h]), RankCell(a.FukuHighNinki[2][h]),
               RankCell(r.KekkaRank[h]), RankCell(r.KekkaNinki[h]), OddsCell(r.KekkaTanOz[h])});
  }
}

void Indicators(std::string& out, const RaceSlot& r, const RaceAnalysis& a) {
  out += CP932("\t単連度合値\t\t\t軸馬適正値\t\t\t");
  out += kEol;
  out += CP932("\t１回目\t２回目\t\t１回目\t２回目");
  out += kEol;
  // An indicator is printed only when the horse has a win rank of 1 or more in that snapshot;
  // otherwise it is six blanks whatever the array holds.
  auto value = [&](const double (&v)[kSnapshots + 1][kMaxHorses + 1], int s, int h) {
    return a.TanNinki[s][h] >= 1 ? Format("%6.1f", v[s][h]) : std::string(6, ' ');
  };
  for (int h = 1; h <= r.Horses(); ++h)
    Line(out, {Format("%2d", h), value(a.Tanrendoai, 1, h), value(a.Tanrendoai, 2, h), "",
               value(a.JikuumaTekisei, 1, h), value(a.JikuumaTekisei, 2, h)});
}

// Every slot is visited; a slot whose race key has a blank year is skipped. Each card starts with
// an empty line, then a heading built from the race key: venue label from characters 9-10,
// characters 12 and 14 before 回 and 日, and the race number from characters 15-16, so "01" gives "
// 1R".
void AllCards(std::string& out, const DayData& day) {
  for (int n = 0; n < kSlotCount; ++n) {
    const RaceSlot& r = day.Slots[n];
    std::string_view key = r.RaceKey.view();
    if (IsBlank(FieldAt(key, 1, 4))) continue;
    out += kEol;
    out += CP932("【");
    out += VenueLabel6(FieldAt(key, 9, 2));
    out += FieldAt(key, 12, 1);
    out += CP932("回 ");
    out += FieldAt(key, 14, 1);
    out += CP932("日");
    out += Format("%2lldR", ReadInt(FieldAt(key, 15, 2)));
    out += CP932("】");
    out += kTab;
    out += r.RaceName.view();
    out += kEol;
    CardHeader(out);
    CardLines(out, r, day.Analysis[n]);
  }
}

std::string_view Title(CopyKind kind) {
  switch (kind) {
    case CopyKind::TanFuku: return CP932("【単複オッズ】");
    case CopyKind::Waku: return CP932("【枠連オッズ】");
    case CopyKind::Umaren: return CP932("【馬連オッズ】");
    case CopyKind::Wide: return CP932("【ワイドオッズ】");
    case CopyKind::Umatan: return CP932("【馬単オッズ】");
    case CopyKind::SRF: return CP932("【三連複オッズ】");
    case CopyKind::Shutuba: return CP932("【出馬表】");
    case CopyKind::ShutubaAll: return CP932("【全レース出馬表】");
    case CopyKind::Indicators: return CP932("【単連度合値・軸馬適正値】");
  }
  // Reached only for a value outside the enum, which yields an empty title.
  return {};
}

}  // namespace

const std::vector<CopyKindInfo>& CopyKinds() {
  // Built once on first call; the order of entries fixes the button order and the order of names
  // offered by the copy command.
  static const std::vector<CopyKindInfo> kinds = {
      {CopyKind::TanFuku, "tanfuku", "単複オッズ"},
      {CopyKind::Waku, "waku", "枠連オッズ"},
      {CopyKind::Umaren, "umaren", "馬連オッズ"},
      {CopyKind::Wide, "wide", "ワイドオッズ"},
      {CopyKind::Umatan, "umatan", "馬単オッズ"},
      {CopyKind::SRF, "srf", "三連複オッズ"},
      {CopyKind::Shutuba, "shutuba", "出馬表"},
      {CopyKind::ShutubaAll, "shutuba-all", "全ﾚｰｽ出馬表"},
      {CopyKind::Indicators, "indicators", "単連度合値・軸馬適正値"},
  };
  return kinds;
}

// A linear search over the table; an unknown name gives nullopt.
std::optional<CopyKind> CopyKindFromName(std::string_view name) {
  for (const auto& k : CopyKinds())
    if (k.cli_name == name) return k.kind;
  return std::nullopt;
}

std::string CopyText(const DayData& day, int slot, CopyKind kind, std::string_view day_text,
                     std::string_view race_text) {
  std::string out;
  // A slot outside 0 to kSlotCount - 1 returns an empty string, with no title line.
  if (slot < 0 || slot >= kSlotCount) return out;
  const RaceSlot& r = day.Slots[slot];
  const RaceAnalysis& a = day.Analysis[slot];
  out += Title(kind);
  out += day_text;
  // The all-races card covers every slot, so it carries only the day entry; the single race card
  // adds a tab and the race name after the race entry.
  if (kind != CopyKind::ShutubaAll) out += race_text;
  if (kind == CopyKind::Shutuba) {
    out += kTab;
    out += r.RaceName.view();
  }
  out += kEol;
  switch (kind) {
    case CopyKind::TanFuku: TanFuku(out, r); break;
    case CopyKind::Waku:
      Combinations<kWakuCount + 1>(out, CP932("枠連\tオッズ(1回目)\tオッズ(2回目)"), WakuLabel,
                                   {&r.WakuOz[1], &r.WakuOz[2]});
      break;
    case CopyKind::Umaren:
      Combinations<kUmarenCount + 1>(out, CP932("馬連\tオッズ(1回目)\tオッズ(2回目)"), UmarenLabel,
                                     {&r.UmarenOz[1], &r.UmarenOz[2]});
      break;
    case CopyKind::Wide:
      Combinations<kUmarenCount + 1>(
          out, CP932("ワイド\tオッズ低(1回目)\tオッズ高(1回目)\tオッズ低(2回目)\tオッズ高(2回目)"),
          UmarenLabel, {&r.WideOzLow[1], &r.WideOzHigh[1], &r.WideOzLow[2], &r.WideOzHigh[2]});
      break;
    case CopyKind::Umatan:
      Combinations<kUmatanCount + 1>(out, CP932("馬単\tオッズ(1回目)\tオッズ(2回目)"), UmatanLabel,
                                     {&r.UmatanOz[1], &r.UmatanOz[2]});
      break;
    case CopyKind::SRF:
      Combinations<kSRFCount + 1>(out, CP932("三連複\tオッズ(1回目)\tオッズ(2回目)"), SRFLabel,
                                  {&r.SRFOz[1], &r.SRFOz[2]});
      break;
    case CopyKind::Shutuba:
      CardHeader(out);
      CardLines(out, r, a);
      break;
    case CopyKind::ShutubaAll: AllCards(out, day); break;
    case CopyKind::Indicators: Indicators(out, r, a); break;
  }
  return out;
}

std::string CopyConfirmation(CopyKind kind, std::string_view day_text, std::string_view race_text) {
  // The all-races confirmation uses a half-width ﾚｰｽ in its title, unlike the full-width title of
  // the copy text itself.
  std::string out(kind == CopyKind::ShutubaAll ? CP932("【全ﾚｰｽ出馬表】") : Title(kind));
  out += day_text;
  if (kind != CopyKind::ShutubaAll) out += race_text;
  out += CP932("のデータをクリップボードへコピーしました。");
  return out;
}

std::string_view CopyUsageHint() {
  return CP932(
      "EXCELなどの表計算ソフトのシート上に貼り付けてご利用ください。なお、下記に表示されておりますものは"
      "コピーされた内容です。列の位置揃えがなされてないように見えますが、表計算ソフト上ではきちんと整列されます。");
}

// The race number comes from race key characters 15-16 and follows the heading directly; each
// row's cells are joined by tabs, and a row with no cells gives a bare CR LF.
std::string GridCopyText(std::string_view race_heading, std::string_view race_key,
                         const std::vector<std::vector<std::string>>& rows) {
  std::string out(race_heading);
  out += Format("%2lldR", ReadInt(FieldAt(race_key, 15, 2)));
  out += kEol;
  for (const auto& row : rows) {
    for (size_t c = 0; c < row.size(); ++c) {
      if (c) out += kTab;
      out += row[c];
    }
    out += kEol;
  }
  return out;
}

}  // namespace torvane
