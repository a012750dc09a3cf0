#include "text/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include <cstring>

#include "base/ICUText.h"

namespace quillmere {
namespace {

icu::DateFormat::EStyle icuStyle(DateFormatter::Style style) {
  switch (style) {
    case DateFormatter::Style::none: return icu::DateFormat::kNone;
    case DateFormatter::Style::shortStyle: return icu::DateFormat::kShort;
    case DateFormatter::Style::medium: return icu::DateFormat::kMedium;
    case DateFormatter::Style::longStyle: return icu::DateFormat::kLong;
    case DateFormatter::Style::full: return icu::DateFormat::kFull;
  }
  return icu::DateFormat::kNone;
}

// Every formatter works in the calendar's zone with its first weekday.
// SimpleDateFormat's own adoptCalendar loads the locale's date symbols
// again for the new calendar, about as much as creating the formatter; of
// the same kind of calendar (Gregorian, in most locales) they are the ones
// it holds already, so then only the calendar is swapped.
void adopt(icu::DateFormat& format, const Calendar& calendar) {
  auto adopted = calendar.makeICUCalendar();
  const icu::Calendar* own = format.getCalendar();
  if (own != nullptr && std::strcmp(own->getType(), adopted->getType()) == 0) {
    format.icu::DateFormat::adoptCalendar(adopted.release());
  } else {
    format.adoptCalendar(adopted.release());
  }
}

}  // namespace

DateFormatter::DateFormatter(const Calendar& calendar, Style dateStyle, Style timeStyle) {
  icu::Locale locale(calendar.localeID().c_str());
  format_.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
  if (format_ == nullptr) format_.reset(icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), icu::Locale::getRoot()));
  if (format_ != nullptr) adopt(*format_, calendar);
}

DateFormatter::DateFormatter(const Calendar& calendar, std::string_view skeleton) {
  icu::Locale locale(calendar.localeID().c_str());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return;
  icu::UnicodeString pattern = generator->getBestPattern(Unicode::fromUTF8(skeleton), status);
  if (U_FAILURE(status)) return;
  auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (U_FAILURE(status)) return;
  format_ = std::move(format);
  adopt(*format_, calendar);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;

std::string DateFormatter::string(Date date) const {
  if (format_ == nullptr) return {};
  icu::UnicodeString text;
  format_->format(date.secondsSince1970 * 1000.0, text);
  return Unicode::toUTF8(text);
}

}  // namespace quillmere
