// Feeds arbitrary bytes to the transfer-function import as the text of its file. Beyond what the
// sanitizers catch, it checks that a refused file says why, and that an accepted one holds a usable
// transfer function whose export reads back to the same coefficients.

#include "gui/tuning/AutoTuneTransferFunction.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using jov::setup::qor::AutoTuneTransferFunction;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "transfer function fuzzer: %s\n", what);
        std::abort();
    }
}

bool Same(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto function = AutoTuneTransferFunction::FromXmlText(text, error);
    if (!function) {
        Require(!error.empty(), "a refused file did not say why");
        return 0;
    }
    Require(error.empty(), "an accepted file came with an error");
    Require(function->IsValid(), "an accepted transfer function is not usable");
    const auto& numerator = function->numerator();
    const auto& denominator = function->denominator();
    Require(!numerator.empty() && numerator.size() <= AutoTuneTransferFunction::kMaxCoefficients,
            "the numerator's length is out of bounds");
    Require(!denominator.empty() && denominator.size() <= AutoTuneTransferFunction::kMaxCoefficients,
            "the denominator's length is out of bounds");
    for (const auto* polynomial : {&numerator, &denominator})
        for (const double value : *polynomial)
            Require(std::isfinite(value), "a coefficient is not finite");
    std::string numeratorText;
    std::string denominatorText;
    static_cast<void>(function->FormatPolynomials(numeratorText, denominatorText));
    const auto again = AutoTuneTransferFunction::FromXmlText(function->XmlText(), error);
    Require(again.has_value(), "the export of an accepted file is refused");
    Require(Same(again->numerator(), numerator) && Same(again->denominator(), denominator),
            "the export of an accepted file reads back to other coefficients");
    return 0;
}
