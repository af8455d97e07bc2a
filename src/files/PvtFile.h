#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// PVT files: position-velocity-time points in plain text, one point a line, its three fields
// separated by ";": position (the user's position units), velocity (the user's velocity units)
// and the time to reach the point in milliseconds. There is no header line. An empty line ends
// the data; a line may leave out its last fields (they read 0), but a field it has must be a
// number and nothing else: "10;;5", "10;abc" and a number followed by a blank are errors. Fields
// after the third are not read.
namespace jov::motion::persist::pvt_file {

struct Point {
    double position = 0;
    double velocity = 0;
    std::int32_t time = 0;  // ms, the integer part of the field
};

struct Contents {
    std::vector<Point> points;
    std::vector<int> lines;  // the line (from 1) each point came from
    std::string error;       // what is wrong; empty when the file read
    int errorLine = 0;       // the line of the error
};

// Reads the points; on an error `error` says what is wrong with line `line` and `points` holds
// the points before it.
Contents Read(std::istream& in);

}  // namespace jov::motion::persist::pvt_file
