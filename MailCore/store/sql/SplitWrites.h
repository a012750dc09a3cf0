#pragma once

namespace quillmere::sql {

// Makes SQLite's default file system, for this process, one that hands the
// operating system at most 64 KB in one write of a journal or a temporary
// file. SQLite's own Unix file system writes at most 128 KB less one byte in
// one call and reports a longer write as a full disk, and a statement
// journal that outgrows the memory it may keep moves to its file in one
// write of all it holds. Call before the first connection opens; later calls
// do nothing.
void installSplitWrites();

}  // namespace quillmere::sql
