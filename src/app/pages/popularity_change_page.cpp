// The "人気変動" page of "人気分析": how far the horses' win and place ranks moved between the two
// snapshots (counts per change), the 本命指数, and the five most popular horses and pairs of the
// second snapshot with their odds differences to the position above (↓差) and to the first
// snapshot (→差). The distribution's chart is on the graphs page ("人気変動分布").
#include <QGridLayout>

#include "app/pages/pages.h"
#include "app/pages/label_board.h"
#include "app/qt_text.h"

namespace torvane::app {
namespace {

constexpr int kChangeEntries = 7;  // changes 0..5 and "6以上"
constexpr int kCompared = 5;       // positions 1..5 of the comparisons
constexpr int kCountChars = 2;
constexpr int kIndexChars = 5;        // "%5.1f"
constexpr int kHorseChars = 2;        // "%2d"
constexpr int kHorseDiffChars = 6;    // "%6.1f"
constexpr int kPairChars = 5;         // " 1- 2"
constexpr int kPairDiffChars = 8;     // "%8.1f"

QWidget* Distribution(ModelBinder& binder) {
  const QStringList changes = {Tr("0"), Tr("1"), Tr("2"), Tr("3"), Tr("4"), Tr("5"), Tr("6以上")};
  return BoardBox(Tr("人気変動分布"),
                  RowBoard(binder, Tr("変動"), changes, kChangeEntries, kCountChars,
                           {{Tr("単勝"), "HendoTanCount"}, {Tr("複勝"), "HendoFukuCount"}}));
}

QWidget* FavouriteIndex(ModelBinder& binder) {
  return BoardBox(Tr("本命指数"), BoardLabelValue(binder, "Label2291", kIndexChars));
}

// One bet's block of a comparison: the horse or pair, ↓差 and →差.
BoardGroup Compared(const char* bet, const char* subject_caption, const char* subject,
                    int subject_chars, const char* down, const char* right, int diff_chars) {
  return {Tr(bet),
          {{Tr(subject_caption), subject, subject_chars},
           {Tr("↓差"), down, diff_chars},
           {Tr("→差"), right, diff_chars}}};
}

QWidget* WinPlaceComparison(ModelBinder& binder) {
  const std::vector<BoardGroup> groups = {
      Compared("単勝", "馬番", "HendoTanUma", kHorseChars, "HendoTanDown", "HendoTanRight",
               kHorseDiffChars),
      Compared("複勝", "馬番", "HendoFukuUma", kHorseChars, "HendoFukuDown", "HendoFukuRight",
               kHorseDiffChars)};
  return BoardBox(Tr("単勝・複勝 差異比較"),
                  ColumnBoard(binder, Tr("人気"), NumberCaptions(kCompared), groups));
}

QWidget* QuinellaWideComparison(ModelBinder& binder) {
  const std::vector<BoardGroup> groups = {
      Compared("馬連", "組合せ", "HendoUmarenKumi", kPairChars, "HendoUmarenDown",
               "HendoUmarenRight", kPairDiffChars),
      Compared("ワイド", "組合せ", "HendoWideKumi", kPairChars, "HendoWideDown", "HendoWideRight",
               kPairDiffChars)};
  return BoardBox(Tr("馬連・ワイド 差異比較"),
                  ColumnBoard(binder, Tr("人気"), NumberCaptions(kCompared), groups));
}

}  // namespace

QWidget* BuildPopularityChangePage(PageContext& page) {
  ModelBinder& binder = page.binder;
  auto* board = new QWidget;
  auto* grid = new QGridLayout(board);
  grid->setContentsMargins(0, 0, 0, 0);
  const Qt::Alignment top_left = Qt::AlignLeft | Qt::AlignTop;
  grid->addWidget(Distribution(binder), 0, 0, top_left);
  grid->addWidget(FavouriteIndex(binder), 0, 1, top_left);
  grid->addWidget(WinPlaceComparison(binder), 1, 0, top_left);
  grid->addWidget(QuinellaWideComparison(binder), 1, 1, top_left);
  return ScrolledPage(board);
}

}  // namespace torvane::app
