// Saving the graphics screen to the file that TAVIK_SNAPSHOT names.
#pragma once

#include <sys/types.h>

#include <string>

// A path ending in ".png", in any case, gets a PNG: 640 by 200 RGB with the display's pixel
// shape, or 3,200 by 2,400 in the 16 colours for the 4:3 snapshot shape. A name of another
// picture type (".jpg", ".gif" and the like) gets no file; any other the raw 65,536 bytes of
// video memory. What stands at the path is replaced only when it is a regular file (or a link,
// which is replaced, not followed) and not the picture being viewed; a replaced file keeps its
// permissions, and its owner where the user may give it. Returns false, with the reason in
// *error, when the file was not written; the file at the path is then as it was.
bool write_snapshot(const std::string& path, std::string* error);

// The file being viewed, by device and inode: a snapshot never replaces it, under any name.
void protect_from_snapshot(dev_t device, ino_t inode);

// Writes the snapshot when one is asked for; a failure is reported on standard error at the
// end of the program.
void write_snapshot_if_asked();

// Removes the temporary file of a snapshot being written, when it has a name yet; for the
// handlers of the signals that end the program.
void remove_snapshot_temporary();

// Whether the screen is written into an unnamed file, which nothing can leave behind, where
// the file system has them (true at start); tests turn it off to try the named temporary
// file that other file systems get.
void use_unnamed_snapshot_files(bool used);

void reset_snapshot();
