/* The C interface between the program and the product configurator module.
 *
 * The configurator is a shared library in the program's folder named "ZAMOPK" + the program's
 * major and minor version + ".so" (configurator_module.h). It configures the article of an order
 * position: it receives the ERP session (through the host's operations below), the document and
 * the position being built, an application, module and function to run, a mode, a debug flag
 * and parameter lists; it answers with success or failure and a message, and it may append the
 * position to the document itself. It also has a development environment of its own.
 *
 * Conventions of every module operation:
 * - Texts are UTF-8 and NUL-terminated; a text argument is never null (an empty text is "").
 * - The result is 0 when the operation worked, otherwise an error number of the module's choice,
 *   with an optional description in *description. Texts the module hands out (description,
 *   message) were allocated by the module and are given back to it with zamo_pk_free_text.
 * - Calls come from one thread, one at a time; zamo_pk_init_module is called once right after
 *   zamo_pk_create, before any other operation on the object.
 */
#ifndef ZAMO_PLATFORM_CONFIGURATOR_CONFIGURATOR_API_H
#define ZAMO_PLATFORM_CONFIGURATOR_CONFIGURATOR_API_H

#ifdef __cplusplus
extern "C" {
#endif

/* The interface version this header describes; a module answering another one is not used. */
#define ZAMO_PK_API_VERSION 1

/* The parameter lists always have this many entries; index 0 is never used, index n holds
 * parameter n. A parameter without value has "" as name, type code and value. */
#define ZAMO_PK_PARAMETER_COUNT 100

typedef struct ZamoPKModule ZamoPKModule;

/* What the program offers the module during one run. The operations answer 0 or an error number
 * with an optional description in *description, allocated by the program and given back to it
 * with free_text. They are valid only during the run that received them. */
typedef struct ZamoPKHost {
  void* context;
  /* The Mandant number of the ERP login; 0 when there is none. */
  int mandant;
  /* 1 when the run received a document, or a position; 0 for an empty reference. */
  int has_document;
  int has_position;
  /* Runs one SQL statement that returns no rows on the Mandant's database. */
  int (*execute)(void* context, const char* sql, char** description);
  /* Appends the position of this run to the document of this run. */
  int (*append_position)(void* context, char** description);
  void (*free_text)(char* text);
} ZamoPKHost;

int zamo_pk_api_version(void);

int zamo_pk_create(ZamoPKModule** module, char** description);
void zamo_pk_destroy(ZamoPKModule* module);
int zamo_pk_init_module(ZamoPKModule* module, char** description);

/* Runs one configuration. *ok is set to 1 for success, 0 for failure; *message may receive a
 * text for the log (null for none). */
int zamo_pk_run_configurator(ZamoPKModule* module, const ZamoPKHost* host, const char* application,
                             const char* module_name, const char* function, int mode, const char* const* names,
                             const char* const* type_codes, const char* const* values, char** message, int debug,
                             int* ok, char** description);

/* *started is 1 when the development environment was opened now, 0 when it was open already. */
int zamo_pk_start_development(ZamoPKModule* module, int* started, char** description);
/* *running is 1 while the development environment is open. */
int zamo_pk_is_development_running(ZamoPKModule* module, int* running, char** description);
/* *ended is 1 when the development environment's work has ended. */
int zamo_pk_end_development(ZamoPKModule* module, int* ended, char** description);
/* *appended is 1 when the last run appended the position to the document. */
int zamo_pk_is_position_appended(ZamoPKModule* module, int* appended, char** description);

void zamo_pk_free_text(char* text);

#ifdef __cplusplus
}
#endif

#endif
