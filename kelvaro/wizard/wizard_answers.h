// The answers of the configuration wizard, the summary shown on its last page and the
// writing of the answers into a configuration. Standard library only.
#pragma once

#include <string>

#include "kelvaro/config/configuration.h"

// What the wizard's pages collected. Texts are Windows-1252, as in the model; the name of the
// configuration file is a native path (UTF-8).
struct WizardAnswers {
  std::string ConfigName;           // page 1 (UTF-8)
  std::string Description;          // page 2 (may be empty)
  std::string PrinterAETitle;       // page 2
  std::string PrinterAddress;       // page 2
  std::string PrinterQueue;         // page 2
  bool SupportsColorImage = false;  // page 2: "Print all as grayscale" not ticked
  std::string LayoutName;           // page 3: "Paper Layout Title"
  int PaperIndex = -1;              // page 3: position in the standard paper sizes
  int OrientationIndex = 0;         // page 3: 0 PORTRAIT, 1 LANDSCAPE
  std::string BorderDensity;        // page 3
  std::string EmptyImageDensity;    // page 3
  double ImageDistance = 0.0;       // page 3, in pt
  bool Trim = false;                // page 3
  std::string PrinterName;          // page 4: the DICOM server name
  bool BasicGrayscaleMetaSOPClass = false;  // page 4
  bool BasicColorMetaSOPClass = false;      // page 4
  int Port = 0;                     // page 4
};

// The text of the summary page: what to enter on the print clients (lines end with CR LF).
std::string WizardSummary(const WizardAnswers& answers);

// Writes the answers into the configuration: the file name (configFileName, ConfigName), one more
// printer, one more paper size and the server and STANDARD layout settings the wizard asks for.
// Nothing else changes.
void ApplyWizardAnswers(const WizardAnswers& answers, sConfiguration& configuration,
                        std::string& configFileName);
