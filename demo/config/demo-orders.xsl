<?xml version="1.0" encoding="ISO-8859-1"?>
<!-- The stylesheet of the demo's order import (XSLFile). Order files (OLOrders, OLWebOrder) pass
     through unchanged. The XML that the CSV conversion makes of a CSV order file (header line,
     ";", key column 1, sub columns 8;9;10) becomes an order list: one order per DATA_Line, one
     position per DATA_LineSub. The CSV columns: OrderNo;DebNo;Name;Street;ZIPCode;City;Country;
     ArticleNo;Quantity;Price. The shop's account number names the customer; the document takes
     its addresses from the account, so only the name and city pass on, for the log. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml" encoding="ISO-8859-1"/>

  <xsl:template match="@*|node()">
    <xsl:copy>
      <xsl:apply-templates select="@*|node()"/>
    </xsl:copy>
  </xsl:template>

  <xsl:template match="/DATA_CSVDATA">
    <OLOrders>
      <Version1.1/>
      <xsl:apply-templates select="DATA_Line"/>
    </OLOrders>
  </xsl:template>

  <xsl:template match="DATA_Line">
    <OLWebOrder>
      <TransactionHeader>
        <TransactionID><xsl:value-of select="OrderNo"/></TransactionID>
      </TransactionHeader>
      <OrderHeader>
        <DebNo><xsl:value-of select="DebNo"/></DebNo>
        <Customer>
          <Name1><xsl:value-of select="Name"/></Name1>
          <City><xsl:value-of select="City"/></City>
        </Customer>
      </OrderHeader>
      <OrderPositions>
        <xsl:for-each select="DATA_LineSub">
          <Pos>
            <ArticleNo><xsl:value-of select="ArticleNo"/></ArticleNo>
            <Quantity><xsl:value-of select="Quantity"/></Quantity>
            <Price><xsl:value-of select="Price"/></Price>
          </Pos>
        </xsl:for-each>
      </OrderPositions>
    </OLWebOrder>
  </xsl:template>
</xsl:stylesheet>
