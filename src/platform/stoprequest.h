// Whether the user has ended the viewing while a picture decodes (the window closed, Escape):
// the file then reads as ended, so that the walk stops and text mode follows at once.
#pragma once

bool viewing_stopped();
