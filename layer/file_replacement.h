// file_replacement.h - how the layer replaces its fog file without ever
// leaving less than the user had: the lines go to a new file beside the old
// one (a unique name in the same folder, created exclusively through the
// viewer's hfio_Open with mode "wx"), which is closed and only then renamed
// over the old one. A symlink at the name is followed, so the file it names
// is replaced and the link stays; the old file's permission bits are kept. A
// character device or a FIFO at the name is written in place (it cannot be
// replaced by a file); any other name that is not a regular file is refused.
#pragma once

#include <cstdint>

#include "viewer_host.h"

// Writes the fog file through `write`, which is handed the open stream and
// says whether every line was written. 0 when the new file is in place;
// EOF on any failure, with the old file untouched and no new file left.
// Failures the viewer reports land in `error`.
int32_t fogFile_replace(const char *path, bool (*write)(HfioFile *file, void *context),
                        void *context, ErrorReport *error) noexcept;
