// What modalities can ask for and what film can show: paper sizes whose name is no DICOM Film Size
// ID (a modality asks for a film size by that ID, so it can never ask for them), and numeric
// border and empty-image densities that are negative or above what film reaches. Warnings like
// those of config_warnings.h: shown by kelvaroctl check, the review before a save and the fields
// where the values are typed; they do not stop a save. No Qt.
#pragma once

#include <string>
#include <vector>

#include "kelvaro/config/configuration.h"
#include "kelvaro/server/config_warnings.h"

// The highest density film reaches, in DICOM's hundredths of an optical density: transmissive
// film reaches about 3.0 to 4.0, mammography film the most.
constexpr int kFilmDensityMax = 400;

// "" when name is one of DICOM's Film Size IDs; otherwise the warning (UTF-8, from a lower-case
// letter, without a full stop): "the name 'A4-FILM' is no DICOM Film Size ID: modalities can only
// ask for DICOM's film sizes (8INX10IN, ..., A3); the nearest by size is A4". width and height are
// the sheet's in pt (0: unknown, and no nearest size is named). name is Windows-1252.
std::string FilmSizeWarning(const std::string& name, int width, int height);

// "" when density (Windows-1252) is BLACK, WHITE, a text that is no number (config_warnings.h
// says so), or whole hundredths of an optical density from 0 to kFilmDensityMax; otherwise the
// warning: "the density '5000' is 50.00 optical density, more than film reaches (about 4.00): ...".
std::string DensityWarning(const std::string& density);

// Adds the warnings above for the configuration's paper sizes (after the Paper page's other
// warnings) and its STANDARD layout's densities (with the Additional Settings page's) to warnings,
// which holds the other warnings in the order of the pages.
void AddDicomWarnings(const sConfiguration& configuration, std::vector<sConfigWarning>& warnings);
