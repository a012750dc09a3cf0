// The calendar and address book module's one export (see EvolutionServices):
// the library libquillmere-evolution.so that the application loads when it
// first asks Evolution Data Server for something.
#include "desktop/EvolutionServices.h"
#include "desktop/evolution/EvolutionCalendar.h"
#include "desktop/evolution/EvolutionContacts.h"

extern "C" __attribute__((visibility("default"))) quillmere::EvolutionServices::Module quillmere_evolution_services() {
  static quillmere::EvolutionCalendar calendar;
  return {&calendar, &quillmere::EvolutionContacts::shared()};
}
