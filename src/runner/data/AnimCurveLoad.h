#pragma once
// The reader of the animation curves chunk (ACRV, laid out in format/AnimCurveFormat.h), which
// fills the script library's curve table.

class DataReader;

// Reads every curve record first, then replaces the curve table with the curves it found,
// marked as the data file's. A record whose offset is 0, that lies outside the chunk or whose
// counts do not fit it fails the reader and leaves the table as it was.
bool AnimCurve_Load(DataReader& chunk);
