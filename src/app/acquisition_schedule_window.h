// The odds schedule window "オッズ手動取得" (TOddsSchejForm): the loaded day, one check box per
// race ("全て選択" / "全て解除" on its pop-up menu), the grid "指定ｵｯｽﾞ取得時刻" of post times,
// planned and acquired snapshot times in its column colours, "ｵｯｽﾞを今すぐ取得" with its progress,
// and "ｽｹｼﾞｭｰﾙ表印刷". Fetches report in message boxes; the caller reloads the day afterwards.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <vector>

#include "acquire/odds_fetch.h"
#include "app/busy_cursor.h"

namespace torvane::app {

class OddsScheduleWindow final : public QDialog, public OddsFetchView {
  Q_OBJECT

 public:
  // Runs a fetch unless another JV-Link cycle runs (then false): the main window's one-cycle rule.
  using Guard = std::function<bool(const std::function<void()>&)>;
  // day_label: the day list's text; print: "ｽｹｼﾞｭｰﾙ表印刷".
  OddsScheduleWindow(JvLink& link, const DayData& day, OddsTargetDay target,
                     const QString& day_label, Guard fetch_guard, std::function<void()> print,
                     QWidget* parent = nullptr);

  // "ｵｯｽﾞを今すぐ取得".
  void FetchNow();
  // Checks or unchecks every race.
  void CheckAll(bool checked);
  bool fetching() const { return fetching_; }
  const OddsFetchOutcome& last_outcome() const { return outcome_; }

  // OddsFetchView
  void Beep() override;
  void Message(std::string_view text) override;
  void ProgressLabel(std::string_view text) override;
  void ProgressBar(int position, int maximum) override;
  void BusyCursor(bool busy) override { busy_cursor_.Set(busy); }
  void ProcessMessages() override;

 protected:
  void reject() override;  // not while a fetch runs

 private:
  void FillGrid(const DayData& day);

  JvLink& link_;
  OddsTargetDay target_;
  Guard fetch_guard_;
  QListWidget* races_ = nullptr;  // CheckListBox1
  QTableWidget* grid_ = nullptr;  // StringGrid1
  QLabel* progress_label_ = nullptr;
  QProgressBar* progress_bar_ = nullptr;
  QPushButton* fetch_ = nullptr;
  OddsFetchOutcome outcome_;
  bool fetching_ = false;
  BusyCursorState busy_cursor_;
};

}  // namespace torvane::app
