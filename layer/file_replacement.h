// file_replacement.h - how the layer saves its fog file without ever leaving
// less than the user had, nor doing what the plain write would refuse. The
// way is chosen by the table in file_safety.h: mostly the lines go to a new
// file beside the old one (a unique name in the same folder, created
// exclusively through the viewer's hfio_Open with mode "wx"), which is
// closed, synced, given the old file's mode, owner and group and only then
// renamed over it, and the folder synced. A read-only file, a file with
// other hard links, one whose owner cannot be kept, one in a folder that
// takes no new files, a device or a FIFO is written in place through
// hfio_Open with mode "w", which refuses what the plain save refuses, with
// the viewer's reason. So is any file whose folder the system does not know:
// the viewer's file functions may reach files the system's do not.
#pragma once

#include <cstdint>

#include "viewer_host.h"

// Writes the fog file through `write`, which is handed the open stream and
// says whether every line was written. 0 when the new content is in place;
// EOF on any failure, with the old file untouched (unless it was written in
// place) and no new file left. Failures the viewer reports land in `error`.
int32_t fogFile_replace(const char *path, bool (*write)(HfioFile *file, void *context),
                        void *context, ErrorReport *error) noexcept;
