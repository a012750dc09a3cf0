#pragma once

#include <string>

#include "tests/support/ScriptedImapServer.h"

namespace quillmere::testing {

// A mailbox of three messages (UIDs 1 to 3, UIDNEXT 4) on a scripted server
// that answers like a real one except for the one command it floods with an
// answer that never ends: what a hostile server does to make a client grow
// its memory or spin for ever. Connections are served side by side (the
// session's IDLE beside its commands).
class FloodingImapServer {
 public:
  enum class Flood {
    none,
    otherMessages,   // a FETCH, then FETCH lines of messages never asked for
    headerMessages,  // a FETCH, then messages of a 60 KB header each, UIDs going up
    search,          // UID SEARCH: "* SEARCH" lines of 20,000 UIDs
    repeatedPart,    // a body part fetch: the part again and again
    hugeLiteral,     // any FETCH: a 2 GB literal, never finished
    trickle,         // any FETCH: an untagged OK every 20 ms
    selectStorm,     // SELECT and EXAMINE: EXISTS and EXPUNGE lines
    idleStorm,       // IDLE: EXISTS and EXPUNGE lines
    idleLiteral,     // IDLE: a 2 GB literal, never finished
    idleContinuations,  // IDLE: continuation requests
  };

  explicit FloodingImapServer(Flood flood);
  int port() const { return server_.port(); }

  static const char* name(Flood flood);

 private:
  ScriptedImapServer server_;
};

}  // namespace quillmere::testing
