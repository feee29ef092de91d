#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace zamo {

namespace xml {
class Document;
class Element;
}  // namespace xml

// What the article export calls of the article export's other pieces that are not in the program
// yet: one member each, named after the function it stands for. Every member is callable and runs
// on the user-interface thread.
//
// Until its piece is installed a member stands in for it without ever passing off missing work as
// done: where the piece would write nodes, the member writes one "FEHLER: ... nicht verfügbar"
// line and appends nothing.
struct ArticleExportHooks {
  // The sub-node writers of the article XML document. Each appends its nodes for the article (and
  // variant) to `container`, made by `document`, adds no text when it has nothing to write, and
  // logs and absorbs its own failures. The writer attaches the container only when it then holds
  // text. Default of each: "FEHLER: Artikel-Export (<member name>) nicht verfügbar" once per call,
  // nothing appended, so the container is left out.
  using VariantNodeWriter = std::function<void(xml::Document& document, xml::Element& container,
                                                const QString& articleNo, std::int32_t variantId)>;
  VariantNodeWriter AppendPricelistNodes;
  VariantNodeWriter AppendCustomerPriceNodes;
  VariantNodeWriter AppendPartlistNodes;
  std::function<void(xml::Document& document, xml::Element& container, const QString& articleNo, bool cdata,
                     const QString& replacePatternFile)>
      AppendDescriptionNodes;
  // Called once at the start of every article XML writer call, before its first record: drops what
  // the sub-node writers held from an earlier call. Default: nothing (there is nothing to drop).
  std::function<void()> BeginArticleXmlNodes;
};

// The installed hooks.
ArticleExportHooks& articleExportHooks();

// Puts the defaults back (tests).
void resetArticleExportHooks();

}  // namespace zamo
