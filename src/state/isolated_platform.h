// The calls of the isolated reading child that differ between systems
// (see isolated_read.h). Used only by isolated_read.cpp, in the child.
#pragma once

#include <QtGlobal>
#include <cstdio>

namespace qv::isolated {

// Prepares the standard streams of the child: returns a stream on what
// was its standard output, for the answer alone, and points the standard
// output and error at the null device, so that what a library prints
// cannot mix with the answer. Standard input and the answer are binary.
// Null when the streams cannot be set up.
std::FILE *takeAnswerStream();

// Asks the system to end this process when its parent ends (Linux); the
// child also watches its standard input, which closes when the parent ends,
// on every system.
void dieWithParent();

// Holds this process to `bytes` of memory; false when the system cannot.
bool limitMemory(qint64 bytes);

// Whether limitMemory holds on this system and build.
bool memoryCanBeLimited();

}  // namespace qv::isolated
