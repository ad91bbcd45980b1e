// The setup program's version, for its version information and its entry in the list of
// installed apps.
#pragma once

#define SETUP_VERSION 1,0,0,0
#define SETUP_VERSION_TEXT "1.0.0.0"
// Who makes it, for the file's properties and the app list.
#define SETUP_PUBLISHER "Quelmora"
