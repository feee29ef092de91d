// A shop connector module for tests and the demo (platform/plenty/connector_api.h). The login
// address is a folder, and the folder scripts the module:
// - "orders-<status>.xml": served once by GetOrderString(status), then renamed to ".served";
// - "refuse-login": the login is refused;
// - "raise-<operation>" (InitConnector, GetOrderString, AddCategories, AddItems,
//   UpdateStockItems, SetOrder): that operation fails with the error "<number> <description>"
//   the file holds; "{password}" in the description stands for the login's password, as a
//   careless module might quote it;
// - "stock-answer": the answer of UpdateStockItems instead of "OK".
// Every call is appended as one line "<operation>(<arguments joined by |>)" to "calls.txt".
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/plenty/connector_api.h"

namespace fs = std::filesystem;

// State of one connector between calls. The folder and password are filled by zamo_connector_init
// and read by the helpers below; loggedIn gates the shop operations.
struct ZamoConnector {
  fs::path folder;
  std::string password;
  bool loggedIn = false;
};

namespace {

// The copy comes from malloc because zamo_connector_free_text releases it with free; the extra
// byte carries the terminating null.
char* copyText(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// Returns false and leaves content untouched when the file can't be opened, so a caller can preset
// a default. An empty file counts as read and gives an empty text.
bool readFile(const fs::path& path, std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  content = buffer.str();
  return true;
}

// Appends, so the calls of successive connectors on one folder add up in one log. Without an
// existing folder nothing is written. A call looks like "SetOrder(17|7|Post|123)".
void record(const ZamoConnector* connector, const std::string& operation, const std::vector<std::string>& arguments) {
  if (connector->folder.empty() || !fs::is_directory(connector->folder)) return;
  std::ofstream out(connector->folder / "calls.txt", std::ios::app | std::ios::binary);
  out << operation << '(';
  for (std::size_t i = 0; i < arguments.size(); ++i) out << (i == 0 ? "" : "|") << arguments[i];
  out << ")\n";
}

// The error scripted for an operation, or 0.
int scriptedError(const ZamoConnector* connector, const std::string& operation, char** description) {
  std::string content;
  // The file is left in place, so the error repeats on each call until the test removes it.
  if (!readFile(connector->folder / ("raise-" + operation), content)) return 0;
  std::istringstream in(content);
  int number = 0;
  in >> number;
  std::string text;
  // Skips the white space after the number, then takes the rest of that one line. With the
  // password "abc", "42 Login {password} wrong" gives error 42 and "Login abc wrong".
  std::getline(in >> std::ws, text);
  const std::string placeholder = "{password}";
  for (std::size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at)) {
    text.replace(at, placeholder.size(), connector->password);
    // Continues behind the inserted password; a password that itself contained the placeholder
    // would otherwise be replaced without end.
    at += connector->password.size();
  }
  *description = copyText(text);
  // Callers take 0 as "nothing scripted", so a file that holds 0 or no leading number still fails,
  // with error 1.
  return number == 0 ? 1 : number;
}

// Shop operations ask this before they record anything, so a call without a login leaves no line
// in calls.txt and reaches no scripted error.
int notLoggedIn(char** description) {
  *description = copyText("Connector nicht angemeldet");
  return 91;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int zamo_connector_api_version(void) { return ZAMO_CONNECTOR_API_VERSION; }

__attribute__((visibility("default"))) int zamo_connector_create(ZamoConnector** connector, char**) {
  *connector = new ZamoConnector;
  return 0;
}

// Texts handed out earlier are separate allocations: they outlive the connector and still need
// zamo_connector_free_text.
__attribute__((visibility("default"))) void zamo_connector_destroy(ZamoConnector* connector) { delete connector; }

__attribute__((visibility("default"))) int zamo_connector_init(ZamoConnector* connector, const char* address,
                                                               const char* user, const char* password, int* accepted,
                                                               char** description) {
  // Folder and password are stored before anything else, because record and scriptedError work
  // from them, even for a login that is then refused.
  connector->folder = address;
  connector->password = password;
  record(connector, "InitConnector", {address, user, password});
  // Returns before loggedIn and accepted are set, so a scripted failure leaves an earlier login in
  // force.
  if (const int error = scriptedError(connector, "InitConnector", description)) return error;
  // A refusal is not an error: the call returns 0 with accepted at 0. An address that is no
  // existing folder is refused too.
  connector->loggedIn = fs::is_directory(connector->folder) && !fs::exists(connector->folder / "refuse-login");
  *accepted = connector->loggedIn ? 1 : 0;
  return 0;
}

__attribute__((visibility("default"))) int zamo_connector_get_order_string(ZamoConnector* connector, const char* status,
                                                                           char** orders, char** description) {
  if (!connector->loggedIn) return notLoggedIn(description);
  record(connector, "GetOrderString", {status});
  // Checked before the order file is touched, so a scripted failure leaves the orders to be
  // fetched by a later call.
  if (const int error = scriptedError(connector, "GetOrderString", description)) return error;
  const fs::path file = connector->folder / ("orders-" + std::string(status) + ".xml");
  std::string content;
  // Without a matching file the call still succeeds and hands out an empty text, as it does for a
  // second fetch of the same status.
  if (readFile(file, content)) {
    std::error_code ignored;
    // For status "5", orders-5.xml becomes orders-5.served. The error code keeps a failing rename
    // from throwing; the file then stays and is served again.
    fs::rename(file, fs::path(file).replace_extension(".served"), ignored);
  }
  *orders = copyText(content);
  return 0;
}

__attribute__((visibility("default"))) int zamo_connector_add_categories(ZamoConnector* connector, const char* first,
                                                                         const char* second, char** description) {
  if (!connector->loggedIn) return notLoggedIn(description);
  record(connector, "AddCategories", {first, second});
  // The scripted error is the whole result: 0 and an untouched description when there is none.
  return scriptedError(connector, "AddCategories", description);
}

__attribute__((visibility("default"))) int zamo_connector_add_items(ZamoConnector* connector, const char* first,
                                                                    const char* second, char** description) {
  if (!connector->loggedIn) return notLoggedIn(description);
  record(connector, "AddItems", {first, second});
  return scriptedError(connector, "AddItems", description);
}

__attribute__((visibility("default"))) int zamo_connector_update_stock_items(ZamoConnector* connector, const char* text,
                                                                             char** answer, char** description) {
  if (!connector->loggedIn) return notLoggedIn(description);
  // Recorded ahead of the scripted error, so calls.txt also shows the calls that failed.
  record(connector, "UpdateStockItems", {text});
  if (const int error = scriptedError(connector, "UpdateStockItems", description)) return error;
  std::string content = "OK";
  // The result can be ignored: without the file, content keeps its "OK".
  readFile(connector->folder / "stock-answer", content);
  *answer = copyText(content);
  return 0;
}

__attribute__((visibility("default"))) int zamo_connector_set_order(ZamoConnector* connector, const char* order_id,
                                                                    const char* status, const char* delivery_service,
                                                                    const char* tracking_number, char** description) {
  if (!connector->loggedIn) return notLoggedIn(description);
  record(connector, "SetOrder", {order_id, status, delivery_service, tracking_number});
  return scriptedError(connector, "SetOrder", description);
}

// Takes answers and error descriptions alike, since both come from copyText; a null pointer does
// nothing.
__attribute__((visibility("default"))) void zamo_connector_free_text(char* text) { std::free(text); }

}  // extern "C"
