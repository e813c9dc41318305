/*
 * Helpers for the dialogs' date fields: a calendar drop-down date edit, and conversion between
 * QDate and a yyyymmdd integer.
 */
#include "app/date_fields.h"

namespace torvane::app {

QDateEdit* NewDateField(QWidget* parent, QDate day, const char* name) {
  auto* edit = new QDateEdit(day, parent);
  edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  edit->setCalendarPopup(true);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

int DateNumber(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

QDate DateOfNumber(int yyyymmdd) {
  // Splits by integer division, e.g. 20240315 gives year 2024, month 2024 % 100 = 3, day 15.
  return QDate(yyyymmdd / 10000, yyyymmdd / 100 % 100, yyyymmdd % 100);
}

}  // namespace torvane::app
