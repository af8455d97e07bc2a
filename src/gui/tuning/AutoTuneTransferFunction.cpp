/*
 * Turns a pair of coefficient lists into readable polynomials and an XML export, and reads such an
 * export back under strict checks. Loading runs from LoadXml, which reads a bounded part of the
 * file, to FromXmlText, which tests size and nesting before the parser runs and then passes each
 * polynomial to ReadPolynomial. Saving builds the text in XmlText and hands it to
 * ReplaceFileDurably. Writer and reader share the element names and the numbering from Coef1, so a
 * change to one needs the same change in the other.
 */
#include "gui/tuning/AutoTuneTransferFunction.h"

#include "files/DurableFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace jov::setup::qor {

namespace {

namespace pt = boost::property_tree;

std::string Formatted(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The polynomial's text; true when a coefficient after the first is not 0.
// Every coefficient in one format, to six significant digits: a pole at 0.99992 is not shown as 1
// (an integrator), nor a small coefficient as 0.0000.
bool FormatPolynomial(const std::vector<double>& coefficients, std::string& text)
{
    // front() needs at least one coefficient, which FormatPolynomials checks before it calls here.
    text = Formatted("%.6g", coefficients.front());
    bool higher = false;
    for (std::size_t i = 1; i < coefficients.size(); ++i) {
        const double coefficient = coefficients[i];
        // The sign goes into the separator and the magnitude follows it, so {1, -1.9, 0.9} reads
        // "1 - 1.9z^-1 + 0.9z^-2". A coefficient of 0 is still written, as "+ 0z^-1".
        text += coefficient >= 0 ? " + " : " - ";
        text += Formatted("%.6g", std::abs(coefficient)) + "z^-" + std::to_string(i);
        higher = higher || coefficient != 0;
    }
    return higher;
}

pt::ptree Coefficients(const std::vector<double>& values)
{
    // This sets the node's own text, not its name: the element is named where XmlText adds it.
    // ReadPolynomial does not look at this text.
    pt::ptree node("coeffs");
    // Coef1 holds the coefficient of z^0. Past nine the names go on in decimals (Coef10, ...),
    // so that every name is a valid element name.
    for (std::size_t i = 0; i < values.size(); ++i)
        node.add_child("Coef" + std::to_string(i + 1), pt::ptree()).put_value(values[i]);
    return node;
}

// An export is a few hundred bytes; a file much larger is not one.
constexpr std::size_t kMaxFileSize = 64 * 1024;
// The export nests three deep; the parser descends once for every level of a document.
constexpr int kMaxDepth = 16;

// Property tree keeps comments and attributes as children under these reserved names, so a loop
// over child elements has to pass them by.
bool IsMarkup(const std::string& name)
{
    return name == "<xmlcomment>" || name == "<xmlattr>";
}

// How deep the document's elements nest, counted from its text before the parser sees it: each
// "<" that opens an element goes one deeper, each "</" or "/>" one back.
bool NestsTooDeep(const std::string& text)
{
    int depth = 0;
    // The loop stops one short of the end because each step looks at the next character.
    // "<a><b/></a>" goes 1, 2, 1, 0.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '<') {
            const char next = text[i + 1];
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!')
                ++depth;
        } else if (text[i] == '/' && text[i + 1] == '>') {
            --depth;
        }
        if (depth > kMaxDepth)
            return true;
    }
    return false;
}

// The names a coefficient (counting from 1) may have: Coef1 .. Coef9, then Coef10 (as exports of
// this program write it) or the character after '9' (as older exports did).
bool IsCoefficientName(const std::string& name, std::size_t number)
{
    if (name == "Coef" + std::to_string(number))
        return true;
    // The older name counts on through the character codes: 10 gives '0' + 10, which is ':', so
    // "Coef:"; 64 gives 'p'.
    const unsigned code = static_cast<unsigned>('0') + static_cast<unsigned>(number);
    return number >= 10 && code < 127 && name.size() == 5 && name.compare(0, 4, "Coef") == 0 &&
           static_cast<unsigned char>(name[4]) == code;
}

bool ParseNumber(std::string text, double& value)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    // The whole text must be used up, so "1.5x" fails; "inf" and "nan" do parse and are turned
    // away by isfinite.
    const auto [stop, failure] = std::from_chars(begin, end, value);
    return failure == std::errc() && stop == end && std::isfinite(value);
}

// The coefficients of one polynomial; false with `error` set.
bool ReadPolynomial(const pt::ptree& root, const char* name, std::vector<double>& values, std::string& error)
{
    const std::size_t count = root.count(name);
    if (count != 1) {
        error = std::string("The transfer function has ") + (count == 0 ? "no " : "more than one ") + name + ".";
        return false;
    }
    const pt::ptree& polynomial = root.get_child(name);
    for (const auto& [child, node] : polynomial) {
        if (IsMarkup(child))
            continue;
        // The number expected next follows from the values accepted so far, so comments between
        // coefficients do not shift it, while a gap or a swapped order does not pass: Coef3
        // straight after Coef1 is refused as coefficient 2.
        const std::size_t number = values.size() + 1;
        if (number > AutoTuneTransferFunction::kMaxCoefficients) {
            error = std::string("The ") + name + " has more than " +
                    std::to_string(AutoTuneTransferFunction::kMaxCoefficients) + " coefficients.";
            return false;
        }
        if (!IsCoefficientName(child, number)) {
            error = std::string("The ") + name + " holds \"" + child + "\" where coefficient " +
                    std::to_string(number) + " (Coef" + std::to_string(number) + ") belongs.";
            return false;
        }
        double value = 0;
        // A coefficient with children of its own is refused too, and attributes and comments count
        // as children here.
        if (!node.empty() || !ParseNumber(node.data(), value)) {
            error = std::string("Coefficient ") + std::to_string(number) + " of the " + name + " (" + child +
                    ") is not a number: \"" + node.data().substr(0, 40) + "\".";
            return false;
        }
        values.push_back(value);
    }
    if (values.empty()) {
        error = std::string("The ") + name + " has no coefficients.";
        return false;
    }
    return true;
}

}  // namespace

std::optional<AutoTuneTransferFunction> AutoTuneTransferFunction::FromXmlText(const std::string& text,
                                                                              std::string& error)
{
    error.clear();
    if (text.size() > kMaxFileSize) {
        error = "The file is too large to be a transfer function (more than " + std::to_string(kMaxFileSize / 1024) +
                " KB).";
        return std::nullopt;
    }
    if (NestsTooDeep(text)) {
        error = "The file is not a transfer function: its elements nest deeper than one has them.";
        return std::nullopt;
    }
    pt::ptree tree;
    try {
        std::istringstream in(text);
        pt::read_xml(in, tree, pt::xml_parser::trim_whitespace);
    } catch (const pt::xml_parser_error& failure) {
        error = "The file is not XML: " + failure.message() + " (line " + std::to_string(failure.line()) + ").";
        return std::nullopt;
    }
    const pt::ptree* root = nullptr;
    // Comments may stand beside the root; a second element is refused even when it has the right
    // name. root points into tree, so tree must stay alive while the polynomials are read.
    for (const auto& [name, node] : tree) {
        if (name == "<xmlcomment>")
            continue;
        if (name != "TansferFunc" || root != nullptr) {
            error = "The file holds no transfer function: its root element is \"" + name.substr(0, 40) +
                    "\", not one \"TansferFunc\".";
            return std::nullopt;
        }
        root = &node;
    }
    if (root == nullptr) {
        error = "The file holds no transfer function: it has no \"TansferFunc\" element.";
        return std::nullopt;
    }
    std::vector<double> numerator;
    std::vector<double> denominator;
    if (!ReadPolynomial(*root, "Numerator", numerator, error) ||
        !ReadPolynomial(*root, "Denominator", denominator, error))
        return std::nullopt;
    AutoTuneTransferFunction function(std::move(numerator), std::move(denominator));
    if (!function.IsValid()) {
        error = "The transfer function's Denominator coefficients are all 0.";
        return std::nullopt;
    }
    return function;
}

std::optional<AutoTuneTransferFunction> AutoTuneTransferFunction::LoadXml(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "Could not open " + path + ".";
        return std::nullopt;
    }
    // One byte over the limit is enough: a larger file fills all 65537 bytes and FromXmlText
    // refuses it by size, without the rest being read.
    std::string text(kMaxFileSize + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    // A file shorter than the buffer sets the end and fail flags in the ordinary case, so only
    // bad() tells a real read error.
    if (file.bad()) {
        error = "Could not read " + path + ".";
        return std::nullopt;
    }
    auto function = FromXmlText(text, error);
    if (!function)
        error = path + ": " + error;
    return function;
}

AutoTuneTransferFunction::AutoTuneTransferFunction(std::vector<double> numerator, std::vector<double> denominator)
    : numerator_(std::move(numerator)), denominator_(std::move(denominator))
{}

bool AutoTuneTransferFunction::IsValid() const
{
    return std::any_of(denominator_.begin(), denominator_.end(), [](double value) { return value != 0; });
}

bool AutoTuneTransferFunction::FormatPolynomials(std::string& numerator, std::string& denominator) const
{
    numerator.clear();
    denominator.clear();
    if (numerator_.empty() || denominator_.empty())
        return false;
    // Both calls stand in statements of their own, because a || between them would leave the
    // denominator's text unwritten once the numerator returned true.
    const bool numeratorHigher = FormatPolynomial(numerator_, numerator);
    const bool denominatorHigher = FormatPolynomial(denominator_, denominator);
    return numeratorHigher || denominatorHigher;
}

std::string AutoTuneTransferFunction::XmlText() const
{
    pt::ptree tree;
    // The dot separates path levels: the first call creates TansferFunc and the second adds its
    // child to that same element.
    tree.add_child("TansferFunc.Numerator", Coefficients(numerator_));
    tree.add_child("TansferFunc.Denominator", Coefficients(denominator_));
    std::ostringstream text;
    pt::write_xml(text, tree, pt::xml_writer_make_settings<std::string>('\t', 1, "UTF-8"));
    return text.str();
}

bool AutoTuneTransferFunction::SaveXml(const std::string& path)
{
    std::string error;
    // lastError_ is not cleared on success, so GetLastError says something about this call only
    // after it returned false.
    if (motion::persist::ReplaceFileDurably(path, XmlText(), error))
        return true;
    lastError_ = "Failed to write XML File at " + path + "\nException Details: \n" +
                 (error.empty() ? std::string("Unknown exception") : error);
    return false;
}

}  // namespace jov::setup::qor
