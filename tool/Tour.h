// The tour: each layout of the viewer's list shown, its window and attachments saved as PNG,
// with a contact sheet and the report as JSON and Markdown (see Tour.cpp for the files).
#pragma once

/// --tour DIR: the --mode layout (`givenMode`, may be null) is toured first, built from its
/// string alone; the list follows as without it. The exit code.
int runTour(const char* directory, const char* givenMode);
