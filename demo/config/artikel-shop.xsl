<?xml version="1.0" encoding="ISO-8859-1"?>
<!-- The stylesheet of the demo's article XML profile (XSLFile4): turns each file of the document
     OLProducts into the shop's catalogue file. One Artikel per Product with its texts, group and
     price; the picture list of DATA_IMAGES ("a.jpg,b.jpg", "missing.jpg" when there is none) as one
     Bild each; one Variante per NODE_Variant with its size, stock, purchase price and picture. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="UTF-8"/>

  <xsl:template match="/OLProducts">
    <Katalog>
      <xsl:apply-templates select="Product"/>
    </Katalog>
  </xsl:template>

  <xsl:template match="Product">
    <Artikel nummer="{DATA_Artikelnummer}">
      <Name><xsl:value-of select="DATA_Bezeichnung"/></Name>
      <xsl:if test="string(DATA_Zusatz)">
        <Zusatz><xsl:value-of select="DATA_Zusatz"/></Zusatz>
      </xsl:if>
      <Gruppe><xsl:value-of select="DATA_Warengruppe"/></Gruppe>
      <Preis><xsl:value-of select="DATA_Preis"/></Preis>
      <xsl:if test="DATA_IMAGES != 'missing.jpg'">
        <Bilder>
          <xsl:call-template name="pictures">
            <xsl:with-param name="list" select="DATA_IMAGES"/>
          </xsl:call-template>
        </Bilder>
      </xsl:if>
      <xsl:apply-templates select="NODE_Variant"/>
    </Artikel>
  </xsl:template>

  <xsl:template match="NODE_Variant">
    <Variante id="{DATA_Variante}">
      <xsl:if test="DATA_Groesse">
        <xsl:attribute name="groesse"><xsl:value-of select="DATA_Groesse"/></xsl:attribute>
      </xsl:if>
      <EAN><xsl:value-of select="DATA_EAN"/></EAN>
      <Bestand><xsl:value-of select="DATA_LagerbestandVerfuegbar"/></Bestand>
      <EK><xsl:value-of select="DATA_LetzterEK"/></EK>
      <xsl:if test="DATA_VARIANTIMAGES">
        <Bild><xsl:value-of select="DATA_VARIANTIMAGES"/></Bild>
      </xsl:if>
    </Variante>
  </xsl:template>

  <!-- One Bild per name of a comma-separated list. -->
  <xsl:template name="pictures">
    <xsl:param name="list"/>
    <xsl:choose>
      <xsl:when test="contains($list, ',')">
        <Bild><xsl:value-of select="substring-before($list, ',')"/></Bild>
        <xsl:call-template name="pictures">
          <xsl:with-param name="list" select="substring-after($list, ',')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <Bild><xsl:value-of select="$list"/></Bild>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
