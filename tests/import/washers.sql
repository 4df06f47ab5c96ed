/* Two washers of one name beside the editing tests' catalogue: a name that is ambiguous. */
insert into TMECHANISM (ID, CLASS, NAME) values (8, 'Деталь', 'Шайба');
insert into TMECHANISM (ID, CLASS, NAME) values (9, 'Деталь', 'Шайба');
commit;
