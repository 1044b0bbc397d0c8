// Dates as the program shows them, the whole-day numbers it calculates with, and the calendar's
// rules (leap years, month lengths, weekdays) that every part of the program uses.
//
// A day number counts days of the proleptic Gregorian calendar with 30.12.1899 as day 0
// (01.01.1900 is day 2); earlier dates are negative. Day numbers and date texts cover the years
// 0001 to 9999, kFirstDay to kLastDay: every text that IsDateText accepts lies in that range, so
// no later step can overflow. Outside it the date texts are empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bio {

using DayNumber = std::int32_t;

// 01.01.0001 and 31.12.9999.
inline constexpr DayNumber kFirstDay = -693593;
inline constexpr DayNumber kLastDay = 2958465;

// True for "d.m.yyyy" with a day and month of one or two digits and a year of four digits,
// naming an existing date from 01.01.0001 on. Nothing else is accepted: no blanks, no other
// separators, no two-digit or missing year.
bool IsDateText(std::string_view text);

// The day number of a text for which IsDateText holds; 0 for any other text, so callers check
// first.
DayNumber DayNumberOf(std::string_view text);

// "dd.mm.yyyy" and "d.m.yyyy"; the year always has four digits. Empty outside
// kFirstDay..kLastDay.
std::string LongDateText(DayNumber day);
std::string ShortDateText(DayNumber day);

// Parts of a day number within kFirstDay..kLastDay.
std::int16_t DayOfMonth(DayNumber day);
std::int16_t MonthOf(DayNumber day);  // 1 to 12
std::int16_t YearOf(DayNumber day);

// The day number of a calendar date; month 1 to 12, any day of it, any year (results beyond the
// 32-bit range saturate).
DayNumber DayNumberFromParts(int year, int month, int day);

// The calendar's rules, proleptic Gregorian for any year: a leap year is divisible by 4 and,
// if by 100, also by 400; February has 29 days in it. Month 1 to 12.
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

// 1 for Sunday, 2 for Monday, ... 7 for Saturday.
std::int16_t WeekdayOf(DayNumber day);

}  // namespace bio
