#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

#include "model/Date.h"
#include "text/Calendar.h"

U_NAMESPACE_BEGIN
class DateFormat;
U_NAMESPACE_END

namespace quillmere {

// Writes moments as text in a calendar's locale and time zone, through ICU.
// Building one is costly (it loads locale data): keep it for a whole list.
// Use from one thread at a time.
class DateFormatter {
 public:
  // ICU's date and time styles; `none` leaves that half out.
  enum class Style { none, shortStyle, medium, longStyle, full };

  DateFormatter(const Calendar& calendar, Style dateStyle, Style timeStyle);
  // The locale's best pattern for a skeleton ("MMMd" gives "Mar 3" in US
  // English and "3 Mar" in British English).
  DateFormatter(const Calendar& calendar, std::string_view skeleton);
  ~DateFormatter();
  DateFormatter(DateFormatter&&) noexcept;

  std::string string(Date date) const;

 private:
  std::unique_ptr<icu::DateFormat> format_;
};

}  // namespace quillmere
