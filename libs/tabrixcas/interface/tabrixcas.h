/*
 * Lets C callers parse, simplify, transform, inspect, print and numerically evaluate expressions
 * through opaque handles. A caller creates a symbol table, parses text against it, and passes the
 * resulting handles to transformations, which return new handles and leave their arguments
 * unchanged. Evaluation, assignment and mathexpr_make_implicit instead change the expression
 * behind the handle they are given, and mathexpr_next_child replaces the handle itself. Handles
 * may share one tree.
 */
#pragma once
/* C interface of the symbolic expression library. Failures come back as error nodes inside the
   returned expression (test with mathexpr_is_error), never as error numbers. Every handle and
   table an export returns is the caller's to free. A tree with every handle that shares it, and a
   symbol table, belong to one thread at a time. */

#if defined(TABRIXCAS_BUILDING)
#define TABRIXCAS_API __attribute__((visibility("default")))
#else
#define TABRIXCAS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Null means that the handle could not be allocated, not that the text was wrong. Only
   mathexpr_destroy accepts null; the other exports read through the handle at once. */
typedef struct mathexpr_box* mathexpr;
typedef struct mathsymtable mathsymtable;
/* Returns the type code for a name, such as 44 for a series. */
typedef int (*mathsymtable_resolver)(const char* name);

TABRIXCAS_API void tabrixcas_init(void);
TABRIXCAS_API void tabrixcas_cleanup(void);

/* With auto_declare on, a name the resolver can't classify still parses, and its expression gets
   priority 0; with it off, the parse gives an error node. */
TABRIXCAS_API mathsymtable* mathsymtable_create(mathsymtable_resolver resolver, int auto_declare);
/* Returns 1 for a new name and 0 for a known one, whose type is changed all the same. Upper and
   lower case are not told apart. */
TABRIXCAS_API int mathsymtable_add(mathsymtable* table, const char* name, int type_code);
TABRIXCAS_API int mathsymtable_add_ex(mathsymtable* table, const char* name, int type_code,
                                      int attribute_bits);
TABRIXCAS_API void mathsymtable_destroy(mathsymtable* table);

TABRIXCAS_API mathexpr mathexpr_create(mathsymtable* table, const char* text);
/* Bit 0 of flags turns a top-level "y = x" into "y := x". */
TABRIXCAS_API mathexpr mathexpr_create_ex(mathsymtable* table, const char* text, int flags);
TABRIXCAS_API mathexpr mathexpr_create_void(void);

/* The text ends in a zero byte only if room is left: "a+b" with capacity 3 fills the buffer and
   reports length 3. length may be null. */
TABRIXCAS_API void mathexpr_as_text(mathexpr h, char* buffer, int capacity, int* length,
                                    int print_flags);
/* A symbol gives NaN and TRUE gives 1. */
TABRIXCAS_API double mathexpr_as_number(mathexpr h);
TABRIXCAS_API int mathexpr_is_number(mathexpr h);
TABRIXCAS_API int mathexpr_is_symbol(mathexpr h);
TABRIXCAS_API int mathexpr_is_void(mathexpr h);
TABRIXCAS_API int mathexpr_is_error(mathexpr h);
TABRIXCAS_API int mathexpr_is_numeric(mathexpr h);
TABRIXCAS_API int mathexpr_get_children(mathexpr h);
TABRIXCAS_API mathexpr mathexpr_first_child(mathexpr h);
/* Returns 1 while there is another element. At the end the handle holds a void node and must still
   be destroyed. */
TABRIXCAS_API unsigned char mathexpr_next_child(mathexpr* h);
TABRIXCAS_API int mathexpr_get_attributes(mathexpr h, int* node_count, int* function_flags,
                                          int* symbol_attributes);
TABRIXCAS_API int mathexpr_get_priority(mathexpr h);

TABRIXCAS_API mathexpr mathexpr_deriv(mathexpr expr, mathexpr var);
TABRIXCAS_API mathexpr mathexpr_deriv2(mathexpr expr, mathexpr u, mathexpr v);
TABRIXCAS_API mathexpr mathexpr_derivx(mathexpr expr, mathexpr var, int n);
TABRIXCAS_API mathexpr mathexpr_taylor(mathexpr expr, mathexpr var, mathexpr point, int order);
TABRIXCAS_API mathexpr mathexpr_lincoefs(mathexpr expr, mathexpr vars);
TABRIXCAS_API mathexpr mathexpr_normalize(mathexpr equation, mathexpr symbol);
TABRIXCAS_API void mathexpr_make_implicit(mathexpr h);
TABRIXCAS_API mathexpr mathexpr_symlist(mathexpr expr, int class_mask);
TABRIXCAS_API mathexpr mathexpr_find(mathexpr expr, mathexpr pattern, int flag);
TABRIXCAS_API mathexpr mathexpr_sort(mathexpr list);
TABRIXCAS_API mathexpr mathexpr_distinct(mathexpr list);
TABRIXCAS_API mathexpr mathexpr_join(mathexpr a, mathexpr b);
TABRIXCAS_API mathexpr mathexpr_union(mathexpr a, mathexpr b);
TABRIXCAS_API mathexpr mathexpr_intersection(mathexpr a, mathexpr b);
TABRIXCAS_API mathexpr mathexpr_complement(mathexpr a, mathexpr b);

TABRIXCAS_API int mathexpr_is_constant(mathexpr expr, mathexpr vars);
TABRIXCAS_API int mathexpr_is_linear(mathexpr expr, mathexpr vars);
/* A return of 0 covers both an empty range and a failed analysis. */
TABRIXCAS_API int mathexpr_irange1d(mathexpr expr, mathexpr vars, int* first, int* last);
TABRIXCAS_API int mathexpr_irange2d(mathexpr expr, mathexpr vars, int* a, int* b, int* c, int* d);

TABRIXCAS_API int mathexpr_evaluate(mathexpr h, int pass_mask);
TABRIXCAS_API int mathexpr_stackeval(mathexpr h, double* stack, double* second_values);
TABRIXCAS_API mathexpr mathexpr_clone(mathexpr h);
TABRIXCAS_API int mathexpr_assign(mathexpr target, mathexpr source);
TABRIXCAS_API void mathexpr_destroy(mathexpr h);

#ifdef __cplusplus
}
#endif
