/*
  A small catalogue for the engineering changes. The capacitor 30 goes into
  the assemblies 10, 11 and 12; the assembly 11 holds the capacitor 31, its
  replacement, already. The device 1 holds 10 and 11, the device 2 holds 12
  and 11. The device 5 has a name as long as its field.
*/

insert into TMECHANISM (ID, CLASS, NAME) values (1, 'Прибор', 'Прибор А');
insert into TMECHANISM (ID, CLASS, NAME) values (2, 'Прибор', 'Прибор Б');
insert into TMECHANISM (ID, CLASS, NAME) values (5, 'Прибор', 'Блок питания стабилизированный двухканальный лабораторный с цифровой индикацией!');
insert into TMECHANISM (ID, CLASS, NAME) values (10, 'Узел', 'Узел У1');
insert into TMECHANISM (ID, CLASS, NAME) values (11, 'Узел', 'Узел У2');
insert into TMECHANISM (ID, CLASS, NAME) values (12, 'Узел', 'Узел У3');
insert into TMECHANISM (ID, CLASS, NAME) values (30, 'Деталь', 'Конденсатор К1');
insert into TMECHANISM (ID, CLASS, NAME) values (31, 'Деталь', 'Конденсатор К2');
insert into TMECHANISM (ID, CLASS, NAME) values (32, 'Деталь', 'Резистор');

insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 10, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (1, 11, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 11, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (2, 12, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5, 10, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (5, 32, 7);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 30, 2);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (10, 32, 1);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 30, 3);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (11, 31, 5);
insert into TCOMPOSITION (MECHANISM_ID, CONSTITUENT_ID, QUANTITY) values (12, 30, 4);

insert into TACCOUNT (LOGIN, PWORD) values ('Администратор', 'admin');
insert into TACCOUNT (LOGIN, PWORD) values ('Пользователь', 'user');

commit;
