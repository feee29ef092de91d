/* The C interface between the program and the shop connector module.
 *
 * The connector is a shared library in the program's folder, named by one of the file names in
 * connector_module.h. It keeps the session with the shop system; the program only calls it.
 *
 * Conventions of every operation:
 * - Texts are UTF-8 and NUL-terminated; a text argument is never null (an empty text is "").
 * - The result is 0 when the operation worked, otherwise an error number of the module's choice.
 *   On an error the module may put a description into *description; on success it leaves it
 *   null. Every text the module hands out (description, orders, answer) was allocated by the
 *   module and is given back to it with zamo_connector_free_text.
 * - Calls come from one thread, one at a time. A connector object lives from create to destroy;
 *   the module stays loaded until every object it created was destroyed.
 */
#ifndef ZAMO_PLATFORM_PLENTY_CONNECTOR_API_H
#define ZAMO_PLATFORM_PLENTY_CONNECTOR_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version this header describes; a module answering another one is not used. */
#define ZAMO_CONNECTOR_API_VERSION 1

typedef struct ZamoConnector ZamoConnector;

/* The interface version the module was built for. */
int zamo_connector_api_version(void);

/* Creates a connector object, not logged in yet. */
int zamo_connector_create(ZamoConnector** connector, char** description);
void zamo_connector_destroy(ZamoConnector* connector);

/* Logs in to the shop system at `address`; *accepted is 1 when the login was accepted, else 0. */
int zamo_connector_init(ZamoConnector* connector, const char* address, const char* user, const char* password,
                        int* accepted, char** description);

/* The open orders in `status` as the text of an order file; *orders may be null for none. */
int zamo_connector_get_order_string(ZamoConnector* connector, const char* status, char** orders, char** description);

/* Hands over category data (two texts, as the program received them). */
int zamo_connector_add_categories(ZamoConnector* connector, const char* first, const char* second,
                                  char** description);

/* Hands over article data (two texts, as the program received them). */
int zamo_connector_add_items(ZamoConnector* connector, const char* first, const char* second, char** description);

/* Hands over stock data; *answer is "OK" when the shop took it, else a text saying why not. */
int zamo_connector_update_stock_items(ZamoConnector* connector, const char* text, char** answer, char** description);

/* Sets the status of one order, with the delivery service and tracking number (either may be ""). */
int zamo_connector_set_order(ZamoConnector* connector, const char* order_id, const char* status,
                             const char* delivery_service, const char* tracking_number, char** description);

/* Gives back a text the module handed out; null is allowed. */
void zamo_connector_free_text(char* text);

#ifdef __cplusplus
}
#endif

#endif
