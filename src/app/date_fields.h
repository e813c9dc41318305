// The date fields of the windows that ask for a range of days (the series import, 検証): a
// calendar drop-down showing "yyyy/MM/dd", and the day as the core's yyyymmdd number.
#pragma once

#include <QDate>
#include <QDateEdit>

namespace torvane::app {

// A date field starting at day, with the object name given (tests find it by that name).
QDateEdit* NewDateField(QWidget* parent, QDate day, const char* name);

// yyyymmdd of a date, and back.
int DateNumber(const QDate& date);
QDate DateOfNumber(int yyyymmdd);

}  // namespace torvane::app
