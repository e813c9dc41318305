/*
 * Builds the stay-on-top results dialog as a grid of labels. Each label is registered in families_
 * under its family name and index, so Refresh can fill it from the race model's family of the same
 * name. The position is read from the settings file when the window is shown. It is written back
 * when the window closes, through closeEvent or through done.
 */
#include "app/acquisition_results_window.h"

#include <QCloseEvent>
#include <QGridLayout>

#include "app/qt_text.h"
#include "shell/settings_keys.h"

namespace torvane::app {
namespace {

QLabel* Heading(QWidget* parent, const char* text) {
  auto* label = new QLabel(Tr(text), parent);
  label->setStyleSheet(QStringLiteral("font-weight: bold"));
  return label;
}

}  // namespace

// The window is a fixed-size tool window that stays on top and has only a title and a close
// button. It is not modal, so the main window stays usable.
ResultsWindow::ResultsWindow(SettingsFile& settings, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowCloseButtonHint | Qt::WindowTitleHint),
      settings_(settings) {
  setObjectName(QStringLiteral("TkekkaDlg"));
  setWindowTitle(Tr("結果"));
  setModal(false);
  auto* grid = new QGridLayout(this);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;

  // Places 1-4 with the horse numbers.
  int row = 0;
  grid->addWidget(Heading(this, "着順"), row, 0);
  grid->addWidget(Heading(this, "馬番"), row, 1);
  // Rows 1–4 hold the four places. Column 0 holds the place and column 1 the horse number.
  for (int k = 0; k < 4; ++k) {
    grid->addWidget(Value("KekkaDlgChakujun", k, centre), row + 1 + k, 0);
    grid->addWidget(Value("KekkaDlgUmaban", k, centre), row + 1 + k, 1);
  }
  // 単勝 (3) and 複勝 (4): payoffs only.
  grid->addWidget(Heading(this, "単勝"), row, 2);
  for (int k = 0; k < 3; ++k) grid->addWidget(Value("KekkaDlgTan", k, right), row + 1 + k, 2);
  grid->addWidget(Heading(this, "複勝"), row, 3);
  for (int k = 0; k < 4; ++k) grid->addWidget(Value("KekkaDlgFuku", k, right), row + 1 + k, 3);

  // The pair bets: combination and payoff per entry.
  row = 5;
  struct Bet {
    const char* heading;
    const char* family;
    int entries;
  };
  const Bet bets[] = {{"枠連", "KekkaDlgWaku", 2},   {"馬連", "KekkaDlgUmaren", 2},
                      {"ワイド", "KekkaDlgWide", 4}, {"馬単", "KekkaDlgUmatan", 2},
                      {"三連複", "KekkaDlgSRF", 2}};
  for (const Bet& bet : bets) {
    grid->addWidget(Heading(this, bet.heading), row, 0);
    for (int e = 0; e < bet.entries; ++e) {
      // Each entry takes two labels: the combination, centred, at index 2e, and the payoff,
      // right-aligned, at 2e+1. Two entries share a row. For ワイド at row r, e=0 goes to
      // (r,1),(r,2), e=1 to (r,3),(r,4), e=2 to (r+1,1),(r+1,2) and e=3 to (r+1,3),(r+1,4).
      grid->addWidget(Value(bet.family, 2 * e, centre), row + e / 2, 1 + 2 * (e % 2));
      grid->addWidget(Value(bet.family, 2 * e + 1, right), row + e / 2, 2 + 2 * (e % 2));
    }
    // This rounds up: 2 entries advance one row and 4 entries advance two.
    row += (bet.entries + 1) / 2;
  }
  // The window's size follows the grid's size hint, and the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QLabel* ResultsWindow::Value(const char* family, int index, Qt::Alignment alignment) {
  auto* label = new QLabel(this);
  // The object name is the family with its index, for example "KekkaDlgTan[0]".
  label->setObjectName(QStringLiteral("%1[%2]").arg(QString::fromLatin1(family)).arg(index));
  label->setAlignment(alignment);
  label->setMinimumWidth(56);
  label->setFont(QFont(QStringLiteral("monospace")));
  std::vector<QLabel*>& labels = families_[family];
  // The family's vector grows so that labels[index] exists. Here each family's labels are created
  // in index order.
  if (static_cast<int>(labels.size()) <= index) labels.resize(static_cast<size_t>(index) + 1);
  labels[static_cast<size_t>(index)] = label;
  return label;
}

void ResultsWindow::Refresh(const RaceModel& model) {
  const std::string_view caption = model.LabelText("KekkaDlgCaption");
  // An empty caption falls back to the default title "結果".
  setWindowTitle(caption.empty() ? Tr("結果") : FromCp932(caption));
  for (auto& [family, labels] : families_) {
    const auto texts = model.families.find(family);
    for (size_t i = 0; i < labels.size(); ++i) {
      // A label is cleared when the model lacks its family or has fewer entries than its index.
      // This way no result from a previously shown race stays on screen.
      const bool has = texts != model.families.end() && i < texts->second.size();
      labels[i]->setText(has ? FromCp932(texts->second[i]) : QString());
    }
  }
}

void ResultsWindow::ShowAtStoredPosition() {
  move(Read(settings_, kKekkaDlgLocateLeft), Read(settings_, kKekkaDlgLocateTop));
  show();
  raise();
}

void ResultsWindow::SavePosition() {
  // A failed write loses only the position; the window closes all the same.
  Write(settings_, kKekkaDlgLocateTop, pos().y());
  Write(settings_, kKekkaDlgLocateLeft, pos().x());
}

void ResultsWindow::closeEvent(QCloseEvent* event) {
  SavePosition();
  QDialog::closeEvent(event);
}

void ResultsWindow::done(int result) {
  // Escape closes the window too.
  if (isVisible()) SavePosition();
  QDialog::done(result);
}

}  // namespace torvane::app
