// SPDX-License-Identifier: GPL-3.0-or-later
// Time and memory of turning an HTML-only copy into text: the program's converter (TivHtmlText:
// its own fast path where the markup allows, else the HTML5 parser gumbo, then the browser's text
// rules), the same with gumbo alone, and the one-pass scanner the program had before (kept in
// oldhtmlscanner.h for this comparison), on the same inputs in the same run. Prints figures only.
//   bench_conversion_htmltext [runs per figure, default 9] [megabytes of the large copy, default
//   50]
#include "benchmemory.h"
#include "conversion/tivhtmltext.h"
#include "oldhtmlscanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct Input {
    const char *name;
    QString html;
};

// About `bytes` of UTF-8 HTML: a head, then `unit` repeated, then a tail.
QString build(const QString &head, const QString &unit, const QString &tail, qsizetype bytes) {
    QString html = head;
    const qsizetype unitBytes = unit.toUtf8().size();
    for (qsizetype size = head.toUtf8().size(); size < bytes; size += unitBytes)
        html += unit;
    return html + tail;
}

std::vector<Input> inputs(qsizetype bytes) {
    const QString words = u"Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                          "eiusmod tempor incididunt ut labore et dolore magna aliqua. "_s;
    return {
        {"web page (styled paragraphs, links)",
         build(u"<html><body><!--StartFragment-->"_s,
               u"<p style=\"color: rgb(32, 33, 36); font-family: Roboto, Arial, sans-serif; "
               "font-size: 14px;\">Lorem ipsum dolor sit amet, <a href=\"https://example.org/a\">"
               "consectetur</a> adipiscing elit, <b>sed do</b> eiusmod tempor &amp; incididunt "
               "ut labore et dolore magna aliqua.</p>\n"_s,
               u"<!--EndFragment--></body></html>"_s, bytes)},
        {"spreadsheet range (table cells)",
         build(u"<meta charset=\"utf-8\"><table><tbody>"_s,
               u"<tr style=\"height:21px;\"><td style=\"overflow:hidden;padding:2px 3px;\">Pears"
               "</td><td style=\"text-align:right;\">12</td><td>3.50</td><td></td></tr>"_s,
               u"</tbody></table>"_s, bytes)},
        {"web mail (divs and blank lines)",
         build(u"<div dir=\"ltr\">"_s,
               u"<div>Hello, this is one line of a mail that goes on a little.</div>"
               "<div><br></div>"_s,
               u"</div>"_s, bytes)},
        {"one line of text in a paragraph", build(u"<p>"_s, words, u"</p>"_s, bytes)},
        {"dense markup (div, span, style)",
         build(u"<html><body>"_s, u"<div><span style=\"font-weight:bold\">x</span></div>"_s,
               u"</body></html>"_s, bytes)},
    };
}

// Median and shortest time of `runs` calls, in ms (on a shared machine the shortest is the
// closest to the cost without other programs' load).
struct Times {
    double median;
    double shortest;
};

Times times(int runs, const std::function<qsizetype()> &call) {
    std::vector<double> times;
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        sink += call();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    if (sink < 0)
        std::printf("?");
    return {times[times.size() / 2], times.front()};
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void resetPeak() {
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const qsizetype largeMb = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;

    std::printf("1 MB of HTML to text, median / shortest of %d runs (ms)\n", runs);
    std::printf("%-38s %13s %13s %13s %12s  %s\n", "input", "converter", "gumbo alone",
                "old scanner", "text (chars)", "read by");
    for (const Input &input : inputs(qsizetype(1) << 20)) {
        const Times ours = times(runs, [&] { return TivHtmlText::toPlainText(input.html).size(); });
        const Times gumbo =
            times(runs, [&] { return TivHtmlText::gumboText(input.html, true).size(); });
        const Times old =
            times(runs, [&] { return OldHtmlScanner::toPlainText(input.html).size(); });
        const bool fast = TivHtmlText::fastPathText(input.html, true).has_value();
        std::printf("%-38s %6.1f /%5.1f %6.1f /%5.1f %6.1f /%5.1f %12lld  %s\n", input.name,
                    ours.median, ours.shortest, gumbo.median, gumbo.shortest, old.median,
                    old.shortest,
                    static_cast<long long>(TivHtmlText::toPlainText(input.html).size()),
                    fast ? "fast path" : "gumbo");
    }

    // A large copy within the clipboard readers' limits, once each: time, and the memory the
    // conversion needs beyond the input and the process (the peak resident size above the
    // resident size before the call).
    const QString large = inputs(largeMb << 20).front().html;
    std::printf("\n%lld MB of web page HTML (%lld UTF-16 units, %lld MB as a string)\n",
                static_cast<long long>(largeMb), static_cast<long long>(large.size()),
                static_cast<long long>(large.size() * 2 >> 20));
    const std::pair<const char *, std::function<QString()>> converters[] = {
        {"converter", [&] { return TivHtmlText::toPlainText(large); }},
        {"gumbo alone", [&] { return TivHtmlText::gumboText(large, true); }},
        {"old scanner", [&] { return OldHtmlScanner::toPlainText(large); }},
    };
    for (const auto &[name, convert] : converters) {
        resetPeak();
        const long before = currentRssMb();
        QElapsedTimer timer;
        timer.start();
        QString text = convert();
        const qint64 ms = timer.elapsed();
        std::printf("%-12s %7lld ms  text %lld chars  peak RSS %ld MB above the %ld MB before\n",
                    name, static_cast<long long>(ms), static_cast<long long>(text.size()),
                    peakRssMb() - before, before);
    }
    return 0;
}
