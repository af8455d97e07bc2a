#include "gui/tuning/AutoTuneTransferFunction.h"

#include "files/DurableFile.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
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
bool FormatPolynomial(const std::vector<double>& coefficients, std::string& text)
{
    text = Formatted("%.3g", coefficients.front());
    bool higher = false;
    for (std::size_t i = 1; i < coefficients.size(); ++i) {
        const double coefficient = coefficients[i];
        text += coefficient >= 0 ? " + " : " - ";
        text += Formatted("%.4f", std::abs(coefficient)) + "z^-" + std::to_string(i);
        higher = higher || coefficient != 0;
    }
    return higher;
}

pt::ptree Coefficients(const std::vector<double>& values)
{
    pt::ptree node("coeffs");
    // Coef1 holds the coefficient of z^0. Past nine the names go on in decimals (Coef10, ...),
    // so that every name is a valid element name.
    for (std::size_t i = 0; i < values.size(); ++i)
        node.add_child("Coef" + std::to_string(i + 1), pt::ptree()).put_value(values[i]);
    return node;
}

}  // namespace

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
    const bool numeratorHigher = FormatPolynomial(numerator_, numerator);
    const bool denominatorHigher = FormatPolynomial(denominator_, denominator);
    return numeratorHigher || denominatorHigher;
}

std::string AutoTuneTransferFunction::XmlText() const
{
    pt::ptree tree;
    tree.add_child("TansferFunc.Numerator", Coefficients(numerator_));
    tree.add_child("TansferFunc.Denominator", Coefficients(denominator_));
    std::ostringstream text;
    pt::write_xml(text, tree, pt::xml_writer_make_settings<std::string>('\t', 1, "UTF-8"));
    return text.str();
}

bool AutoTuneTransferFunction::SaveXml(const std::string& path)
{
    std::string error;
    if (motion::persist::ReplaceFileDurably(path, XmlText(), error))
        return true;
    lastError_ = "Failed to write XML File at " + path + "\nException Details: \n" +
                 (error.empty() ? std::string("Unknown exception") : error);
    return false;
}

}  // namespace jov::setup::qor
