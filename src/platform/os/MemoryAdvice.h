#pragma once

#include <cstddef>

// Tells the system that a large block about to be filled is best backed by
// huge pages, so that a 100 MB book costs fifty page faults instead of
// twenty-five thousand. Call it before anything touches the block. Advice
// only: small blocks, and systems without transparent huge pages, are left
// as they are.
void AdviseHugePages(void* Block, size_t Size);

// Gives the whole pages inside the Size bytes at Block back to the system:
// they stop counting against the process and read as zeros if touched again.
// The bytes around them, in partly covered pages, are kept.
void ReleasePages(void* Block, size_t Size);
