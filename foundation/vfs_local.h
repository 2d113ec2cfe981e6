// Shared between the vfs_*.cpp files only.
#pragma once

#include "foundation/vfs.h"

// A live registered medium.
bool Vfs_IsMedium(const STORAGEMEDIA* medium);
// A live instance that is mounted on a live medium.
bool Vfs_IsMountedInstance(const FILESYSTEM* fs);
// The newest registered medium (media order).
STORAGEMEDIA* Vfs_FirstMedia();
