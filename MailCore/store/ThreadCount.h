#pragma once

#include "model/Date.h"
#include "store/ThreadQuery.h"

namespace quillmere {

class Store;

// How many conversations Store::threads() lists for the query without its
// limit. One read; a mailbox or folder is counted without reading its
// conversations' summaries. Throws the database layer's error. Any thread.
int threadCount(Store& store, const ThreadQuery& query, Date now);

}  // namespace quillmere
