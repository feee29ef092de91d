#pragma once

#include <QString>

#include <optional>

#include "articleexport/export_functions.h"
#include "foundation/upload_files.h"
#include "transfer/export_value_patterns.h"

namespace zamo {

class Variant;

// How the article XML writer turns one column of a record into its element "DATA_" + name, by the
// first rule that applies:
//
// 1. Number columns (double, currency, decimal): the value written with NumberFormat of
//    [ProductExport] ("0.00" when empty; German decimal comma); NULL gives an empty element. A
//    figure that the layout computed for the column takes the value's place.
// 2. Image and datasheet columns (named IMAGES, DATASHEETS or VARIANTIMAGES in any letter case):
//    the value is a file mask in which "$DataDir" and one digit d stand for the folder of
//    DataDir<d> of [DataUpload]; the element lists the names of the matching files joined by ","
//    (gsCollectUploadFiles' rules, which also hand the names to the upload list of folder d when
//    its NoUploadFilecheck is 3 or more). No file, or an empty value, gives "missing.jpg" for
//    IMAGES and an empty element for the other two. A value without "$DataDir" is taken as the
//    mask itself and hands its names to no upload list; an unset DataDir<d> matches no file (it
//    never stands for the current folder). Each folder is listed once per writer call.
// 3. A value holding "$Function" (exact case): the export function fills the element
//    (EvalExportFunctionXML in the layout's mode).
// 4. Text columns: the value through the profile's replace patterns, as a CDATA section when the
//    profile asks for CDATA and the column is varchar or long varchar, else as element text.
//
// Raises zamo::Error for a name that makes no valid element name, for "$DataDir" followed by
// anything but a digit, and for whatever the export function raises.
class ArticleXmlColumns {
 public:
  // replacePatternFile: the profile's ReplacePatternsFile, read once here (empty: the program's
  // ReplacePatterns.INI).
  ArticleXmlColumns(bool cdata, const QString& replacePatternFile);
  ArticleXmlColumns(const ArticleXmlColumns&) = delete;
  ArticleXmlColumns& operator=(const ArticleXmlColumns&) = delete;

  static bool isImageColumn(const QString& name);

  // The element of a column, by the rules above, made by `document` and not yet appended. `record`
  // is read by the export function in record mode only.
  xml::Element build(xml::Document& document, const QString& name, const Variant& value, int adoType,
                     ExportFunctionMode mode, const db::Recordset& record, std::optional<double> figure = std::nullopt);

  bool cdata() const { return m_cdata; }
  const QString& patternFile() const { return m_patternFile; }

 private:
  QString imageList(const QString& name, const QString& value);

  bool m_cdata;
  QString m_patternFile;
  ExportValuePatterns m_patterns;
  QString m_numberFormat;
  UploadFolderListings m_listings;
};

}  // namespace zamo
