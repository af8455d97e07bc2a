#pragma once

#include <optional>
#include <string>
#include <vector>

namespace jov::setup::qor {

// An identified discrete transfer function: numerator and denominator coefficients, coefficient i
// of z^-i. It shows itself as two polynomials and exports itself as XML.
class AutoTuneTransferFunction {
public:
    AutoTuneTransferFunction(std::vector<double> numerator, std::vector<double> denominator);

    // A denominator with at least one coefficient other than 0 (the numerator is not examined).
    bool IsValid() const;
    // The two polynomials, such as "1 - 1.9000z^-1 + 0.9000z^-2"; false (and both texts empty)
    // when a polynomial has no coefficient, false with the texts when no coefficient after the
    // first is other than 0 in either.
    bool FormatPolynomials(std::string& numerator, std::string& denominator) const;
    // Writes the export file, replacing one that is there; false with GetLastError set when it
    // cannot be written.
    bool SaveXml(const std::string& path);
    const std::string& GetLastError() const { return lastError_; }

    // The export: root "TansferFunc" with "Numerator" and "Denominator", each "coeffs" with the
    // coefficients as Coef1, Coef2, ...
    std::string XmlText() const;

    // Reads an export back: the root "TansferFunc" with one "Numerator" and one "Denominator",
    // each with its coefficients Coef1, Coef2, ... in that order (the tenth and later also as
    // older exports name them, "Coef:" and on), each a finite number, at most kMaxCoefficients of
    // them, and a denominator that is not all 0. Anything else is refused with `error` naming
    // what is wrong.
    static constexpr std::size_t kMaxCoefficients = 64;
    static std::optional<AutoTuneTransferFunction> FromXmlText(const std::string& text, std::string& error);
    // The file at `path`, read as FromXmlText reads its text; `error` also names the file.
    static std::optional<AutoTuneTransferFunction> LoadXml(const std::string& path, std::string& error);

    const std::vector<double>& numerator() const { return numerator_; }
    const std::vector<double>& denominator() const { return denominator_; }

private:
    std::vector<double> numerator_;
    std::vector<double> denominator_;
    std::string lastError_;
};

}  // namespace jov::setup::qor
