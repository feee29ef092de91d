-- Company database, version 4: an account number belongs to one account of the Mandant, debtor
-- or creditor. The ERP hands out customer and supplier numbers from one number space, and the
-- partner import (number ranges, recognition, address links) treats them so. A production
-- database need not carry this index, so the program never relies on it alone.
CREATE UNIQUE INDEX UX_KHKKontokorrent_MandantKto ON KHKKontokorrent (Mandant, Kto);
