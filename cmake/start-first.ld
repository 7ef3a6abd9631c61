/* Read by cmake/StartOrder.cmake. The loader runs .init at every start and every call into
   another library goes through .plt; lld would put both after all of the text, a block away
   from the start-up functions packed at its front. In front of the text, they share the
   packed functions' blocks. */
SECTIONS {
  .init : { KEEP (*(SORT_NONE(.init))) }
  .fini : { KEEP (*(SORT_NONE(.fini))) }
  .plt : { *(.plt) }
} INSERT BEFORE .text;
