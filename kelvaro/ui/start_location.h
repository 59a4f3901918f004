// Where Kelvaro works: the folder or file named on its command line ("kelvaro FOLDER",
// "kelvaro FILE.cfg"). No Qt: the arguments are those the window system left.
#pragma once

#include <string>
#include <vector>

struct sStartLocation {
  std::string Folder;  // the folder to work in; empty: the current one
  std::string File;    // full path of the file proposed for Load and Save; empty: none
};

// Reads the arguments: none, or one FOLDER or FILE (a file need not exist yet, but its folder
// must). "--" ends the options; any option before it is refused. False with error (one sentence,
// naming the argument) on a wrong command line.
bool ParseStartArguments(const std::vector<std::string>& args, sStartLocation& location, std::string& error);

// Makes location's folder the current directory, as if the program had been started there.
// False with error when it cannot be entered.
bool EnterStartFolder(const sStartLocation& location, std::string& error);
