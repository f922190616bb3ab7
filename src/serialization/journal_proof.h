#pragma once
#include "serialization/journal_scope.h"

#include <string>

// Whether carrying a journal in its direction can lose a file that is not the save's own. Its
// paths are the save's own names (see journal_scope.h), but whoever made the level folder may
// have written it: a target is replaced or removed only when it is provably the new file the
// save wrote, or when its contents live on under its backup's name.
namespace corvane::serial
{
    // Why carrying `commit` (resolved paths) forward or back, as it says, is refused; empty when
    // every file it would replace or remove is one it may. Checked before any file is touched.
    //   forward: a temporary file still waiting must be the new file recorded, and the target it
    //            replaces must be absent or the very file its backup holds;
    //   back:    a target whose temporary file is gone is removed or replaced by its backup, so
    //            it must be absent or the new file recorded.
    std::string ContentFault(const journal& commit);
}
