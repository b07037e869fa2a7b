-- Compatibilization of the database's stored code for SQL Server 2012 and
-- later. Sent as one statement; the client inserts no value into it.
--
-- Errors of steps 1 and 2 reach the client as the statement's failure. From
-- the mark of a run under way on, a row count always precedes anything the
-- batch raises, and the client judges the run by dbo.CompProcErrSql2012.
--
-- Definitions and statement texts travel as nvarchar(max): converting them to
-- the database's code page would re-create them without the characters the
-- code page lacks.
--
-- The same text is also the rehearsal: the run's whole work inside one
-- transaction that is rolled back at the end, answering with one result set of
-- what each selected module would become. The client derives it: a line
-- beginning with "--[rehearsal] " is code of the rehearsal only (the mark is
-- removed), a line ending with "--[run only]" and the lines from
-- "--[run only: begin]" to "--[run only: end]" are left out of it.

-- What the batch relies on is set here, not inherited from the connection:
-- row counts on (they keep the closing errors from the client), cursors kept
-- across the commit, new columns nullable unless declared otherwise.
set xact_abort off;
set nocount off;
set cursor_close_on_commit off;
set ansi_null_dflt_on on;

declare @ErrMsg nvarchar(4000), @ErrSeverity int, @ErrState int, @rc int;
declare @Versao varchar(50), @intVersao int;
declare @obj_id int, @new_obj_id int, @parent_id int, @ordem int;
declare @sch_name sysname, @obj_name sysname, @parent_name sysname, @owner_name sysname;
declare @parent_type char(2), @level1type varchar(128);
declare @prop_name sysname, @param_name sysname;
declare @prop_class tinyint, @prop_value sql_variant;
declare @trigger_order varchar(10), @trigger_event nvarchar(60);
declare @obj_type char(2), @is_disabled bit, @uses_ansi_nulls bit, @uses_quoted_identifier bit;
declare @qualified_name nvarchar(776);
declare @stmt nvarchar(max), @definition nvarchar(max), @newdefinition nvarchar(max), @wrapper nvarchar(max);
declare @seq int, @mismatches int, @transaction_lost bit, @name_check_failed bit;
declare @is_signed bit, @has_signatures bit, @signature_check nvarchar(300);
declare @interrompida varchar(1000), @assinado varchar(1000);

-- Until the mark of a run under way is written (below), nothing may send a
-- row count: an error the client does not see then reads as a success, and
-- some engines count even an assignment to a variable. So the checks up to
-- there use no variables, and an error ends the batch as the server raised it.

-- The batch opens and ends its own transaction; inside a caller's, its
-- rollbacks would undo the caller's work and its commit would not be final.
if @@trancount > 0
begin
    raiserror('A compatibilização não pode começar com uma transação aberta na conexão. Confirme ou desfaça essa transação e execute-a novamente.', 16, 1);
    return;
end;
if (@@options & 2) = 2
begin
    raiserror('A compatibilização não pode começar com IMPLICIT_TRANSACTIONS ativado na conexão. Desative-o (SET IMPLICIT_TRANSACTIONS OFF) e execute-a novamente.', 16, 1);
    return;
end;

-- The failure list of step 5: a table variable keeps its rows through the rollback.
declare @CompProcErrSql2012 table (sch_name sysname null, obj_name sysname null, stmt varchar(max) null, msg varchar(1000) null);
declare @selected table (obj_id int, sch_name sysname, obj_name sysname, parent_name sysname null, obj_type char(2), is_disabled bit);
-- What a drop would lose, captured before it and applied again after the creation.
declare @grants table (seq int identity(1, 1) primary key, stmt nvarchar(max));
declare @props table (seq int identity(1, 1) primary key, prop_class tinyint, prop_name sysname, prop_value sql_variant null, param_name sysname null);
declare @trigger_orders table (seq int identity(1, 1) primary key, trigger_order varchar(10), trigger_event nvarchar(60));

-- The rehearsal's answer, one row per selected module, kept through its rollback.
--[rehearsal] declare @ensaio table (obj_id int primary key, sch_name sysname, obj_name sysname, obj_type char(2),
--[rehearsal]                        original_text nvarchar(max) null, rewritten_text nvarchar(max) null,
--[rehearsal]                        outcome varchar(12), msg nvarchar(4000) null);
--[rehearsal] declare @recreated bit;
-- Everything from here on, the work and failure tables included, is undone.
--[rehearsal] begin tran;

-- Step 1: the failure table, existing and empty. Whether it holds rows is
-- read from the table itself: partition row counts are estimates.
if object_id(N'dbo.CompProcErrSql2012', N'U') is not null
begin
    if exists (select * from dbo.CompProcErrSql2012)
        truncate table dbo.CompProcErrSql2012;
    else
        drop table dbo.CompProcErrSql2012;
    if @@error <> 0
        return;
end;
if object_id(N'dbo.CompProcErrSql2012', N'U') is null
begin
    create table dbo.CompProcErrSql2012 (sch_name sysname, obj_name sysname, stmt varchar(max), msg varchar(1000));
    if @@error <> 0
        return;
end;

-- Step 2: the work table, always new.
if object_id(N'dbo.TmpObjSql2012', N'U') is not null
begin
    drop table dbo.TmpObjSql2012;
    if @@error <> 0
        return;
end;
create table dbo.TmpObjSql2012 (obj_id int, sch_name sysname, obj_name sysname, parent_name sysname null, obj_type char(2), is_disabled bit, msg varchar(1000));
if @@error <> 0
    return;

-- A run that ends before its outcome (an error the batch cannot catch, a lost
-- connection, any other error after the first row count, which the client
-- never sees) must not read as a success: this row stays in the failure table
-- until the outcome is written, in the same transaction. The failure table's
-- columns are sysname, which is never null: rows about the run rather than an
-- object carry blank names.
insert into dbo.CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
values (N'', N'', null, 'A compatibilização foi interrompida antes do fim; nenhuma alteração foi confirmada. Execute-a novamente.');
if @@error <> 0
    return;
set @interrompida = 'A compatibilização foi interrompida antes do fim; nenhuma alteração foi confirmada. Execute-a novamente.';
--[rehearsal] set @transaction_lost = 0;

set @assinado = 'Objeto assinado digitalmente: revalidá-lo ou recriá-lo apagaria a assinatura; ajuste-o manualmente.';
-- Re-validating or re-creating a signed module drops its signature. Servers
-- without signatures have no sys.crypt_properties, so it is read dynamically.
set @has_signatures = case when object_id(N'sys.crypt_properties') is not null then 1 else 0 end;
set @signature_check = N'set @signed = case when exists (select * from sys.crypt_properties where class = 1 and major_id = @id) then 1 else 0 end;';

-- Step 3: version and selection. "9.00" gives 9, "10.50" 10, "11.0" 11.
set @Versao = cast(serverproperty('ProductVersion') as varchar(50));
set @intVersao = cast(replace(left(@Versao, 2), '.', '') as int);

insert into @selected (obj_id, sch_name, obj_name, parent_name, obj_type, is_disabled)
select o.object_id, s.name, o.name, object_name(t.parent_id), o.type, isnull(t.is_disabled, 0)
from sys.sql_modules m
join sys.objects o on o.object_id = m.object_id
join sys.schemas s on s.schema_id = o.schema_id
left join sys.triggers t on t.object_id = o.object_id and o.type = 'TR'
where o.is_ms_shipped = 0
  and (m.definition like '%WITH APPEND%' or m.definition like '%sp_dboption%' or m.definition like '%RAISERROR%')
  and (o.type in ('TR', 'P') or (@intVersao >= 11 and o.type = 'FN'));
-- Every selected module starts as one the run leaves alone.
--[rehearsal] insert into @ensaio (obj_id, sch_name, obj_name, obj_type, original_text, rewritten_text, outcome, msg)
--[rehearsal] select s.obj_id, s.sch_name, s.obj_name, s.obj_type, m.definition, m.definition, 'Untouched', null
--[rehearsal] from @selected s join sys.sql_modules m on m.object_id = s.obj_id;

if @intVersao < 11
begin
    insert into dbo.TmpObjSql2012 (obj_id, sch_name, obj_name, parent_name, obj_type, is_disabled, msg)
    select obj_id, sch_name, obj_name, parent_name, obj_type, is_disabled, null
    from @selected;
end
else
begin
    declare curRevalidacao cursor local forward_only static read_only for
        select obj_id, sch_name, obj_name, parent_name, obj_type, is_disabled from @selected;
    open curRevalidacao;
    fetch next from curRevalidacao into @obj_id, @sch_name, @obj_name, @parent_name, @obj_type, @is_disabled;
    while @@fetch_status = 0
    begin
        -- A rehearsal whose transaction was lost must not re-validate (and
        -- so commit) anything more.
--[rehearsal]   if @@trancount = 0 or xact_state() <> 1
--[rehearsal]   begin
--[rehearsal]       set @transaction_lost = 1;
--[rehearsal]       break;
--[rehearsal]   end;
        set @is_signed = 0;
        if @has_signatures = 1
            exec sys.sp_executesql @signature_check, N'@id int, @signed bit output', @id = @obj_id, @signed = @is_signed output;
        -- The name goes in as a parameter value, each part quoted as an identifier.
        set @qualified_name = N'[' + replace(@sch_name, N']', N']]') + N'].[' + replace(@obj_name, N']', N']]') + N']';
        begin try
            -- In a rehearsal a failed re-validation undoes only itself.
--[rehearsal]       save transaction revalidacao;
            if @is_signed = 1
                raiserror('%s', 16, 1, @assinado);
            exec @rc = sys.sp_refreshsqlmodule @name = @qualified_name;
            if @rc <> 0
                raiserror('sp_refreshsqlmodule retornou %d.', 16, 1, @rc);
--[rehearsal]       update @ensaio set outcome = 'Done' where obj_id = @obj_id;
        end try
        begin catch
            set @ErrMsg = error_message();
            -- A failed re-validation can leave its own transaction open or
            -- doomed; a doomed one refuses every write, so it goes first.
            if @@trancount > 0 --[run only]
                rollback transaction; --[run only]
--[rehearsal]       if xact_state() = 1
--[rehearsal]           rollback transaction revalidacao;
--[rehearsal]       else
--[rehearsal]       begin
--[rehearsal]           set @transaction_lost = 1;
--[rehearsal]           if @@trancount > 0
--[rehearsal]               rollback transaction;
--[rehearsal]       end;
--[rehearsal]       if @transaction_lost = 0
            insert into dbo.TmpObjSql2012 (obj_id, sch_name, obj_name, parent_name, obj_type, is_disabled, msg)
            values (@obj_id, @sch_name, @obj_name, @parent_name, @obj_type, @is_disabled,
                    cast(left(@sch_name + N'.' + @obj_name + N' -- ' + @ErrMsg, 1000) as varchar(1000)));
        end catch;
        fetch next from curRevalidacao into @obj_id, @sch_name, @obj_name, @parent_name, @obj_type, @is_disabled;
    end;
    close curRevalidacao;
    deallocate curRevalidacao;
end;

-- Step 4: a procedure renamed after its creation still carries its old name
-- in its text; re-creating it would bring the old name back. Names and texts
-- are squeezed alike, so blanks, brackets and double quotes in a name are no
-- mismatch.
--[rehearsal] if @transaction_lost = 0
--[rehearsal] begin
set @name_check_failed = 0;
begin try
    insert into dbo.CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
    select w.sch_name, w.obj_name, m.definition, 'Nome do objeto diferente da definição'
    from sys.procedures p
    join dbo.TmpObjSql2012 w on w.obj_id = p.object_id
    join sys.sql_modules m on m.object_id = p.object_id
    cross apply (select replace(replace(replace(replace(replace(replace(replace(m.definition, ' ', ''), char(10), ''), char(13), ''), char(9), ''), ']', ''), '[', ''), '"', '') as texto,
                        replace(replace(replace(replace(replace(replace(replace(w.obj_name, ' ', ''), char(10), ''), char(13), ''), char(9), ''), ']', ''), '[', ''), '"', '') as nome,
                        replace(replace(replace(replace(replace(replace(replace(w.sch_name, ' ', ''), char(10), ''), char(13), ''), char(9), ''), ']', ''), '[', ''), '"', '') as esquema) as sq
    cross apply (select replace(replace(replace(substring(sq.texto, charindex('CREATEPROCEDURE', sq.texto), 8000), 'CREATEPROCEDURE', ''), 'CREATEPROC', ''), sq.esquema + '.', '') as trecho) as ck
    where p.is_ms_shipped = 0
      and m.definition like '%raiserror%'
      and left(ck.trecho, len(sq.nome)) <> sq.nome;
    set @mismatches = @@rowcount;
--[rehearsal]   update e set outcome = 'NameMismatch', msg = f.msg
--[rehearsal]   from @ensaio e
--[rehearsal]   join dbo.CompProcErrSql2012 f on f.sch_name collate database_default = e.sch_name collate database_default
--[rehearsal]                                and f.obj_name collate database_default = e.obj_name collate database_default
--[rehearsal]   where f.msg = 'Nome do objeto diferente da definição';

    if @mismatches > 0
        raiserror('Foram encontradas procedures com o nome diferente da definição! Verifique os erros na tabela dbo.CompProcErrSql2012', 16, 1);
end try
begin catch
    -- The outcome is known now: the mismatches, or the error that stopped the
    -- check; it is written and raised in step 6, and nothing is rewritten.
    select @ErrMsg = error_message(), @ErrSeverity = error_severity(), @ErrState = error_state();
    set @name_check_failed = 1;
    if @@trancount > 0 --[run only]
        rollback transaction; --[run only]
--[rehearsal]   if xact_state() = -1
--[rehearsal]       rollback transaction;
    if isnull(@mismatches, 0) = 0
        insert into @CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
        values (N'', N'', null, cast(left(N'Verificação dos nomes das procedures -- ' + @ErrMsg, 1000) as varchar(1000)));
end catch;

-- Step 5: rewrite, drop and re-create inside one transaction. Triggers come
-- first (ordem 0, in no particular order), then procedures in ascending order
-- of name (ordem 1).
set @transaction_lost = 0; --[run only]
if @name_check_failed = 0
begin
    -- A failed re-validation may have left its transaction open. A
    -- rehearsal is inside its own transaction since the start.
    if @@trancount > 0 --[run only]
        rollback transaction; --[run only]
    begin transaction; --[run only]

    declare curObjetos cursor local forward_only static read_only for
        select 0 as ordem, w.obj_id, w.sch_name, w.obj_name, w.parent_name, t.parent_id, po.type, o.type, w.is_disabled,
               m.definition, isnull(m.uses_ansi_nulls, 1), isnull(m.uses_quoted_identifier, 1)
        from dbo.TmpObjSql2012 w
        join sys.objects o on o.object_id = w.obj_id
        join sys.triggers t on t.object_id = w.obj_id
        join sys.objects po on po.object_id = t.parent_id
        join sys.sql_modules m on m.object_id = w.obj_id
        where w.obj_type = 'TR'
        union all
        select 1 as ordem, p.object_id, schema_name(p.schema_id) collate database_default, p.name collate database_default, null, null, null, p.type, 0,
               m.definition, isnull(m.uses_ansi_nulls, 1), isnull(m.uses_quoted_identifier, 1)
        from sys.procedures p
        join sys.sql_modules m on m.object_id = p.object_id
        where p.is_ms_shipped = 0
          and exists (select * from dbo.TmpObjSql2012 w where w.obj_id = p.object_id)
        order by ordem, obj_name;

    open curObjetos;
    fetch next from curObjetos into @ordem, @obj_id, @sch_name, @obj_name, @parent_name, @parent_id, @parent_type, @obj_type, @is_disabled,
                                    @definition, @uses_ansi_nulls, @uses_quoted_identifier;
    while @@fetch_status = 0
    begin
        -- No drop or create ever runs outside the transaction.
        if @@trancount = 0 or xact_state() <> 1
        begin
            set @transaction_lost = 1;
            break;
        end;

        -- Every statement names the object with each part quoted as an
        -- identifier: between brackets, a closing bracket doubled.
        set @qualified_name = N'[' + replace(@sch_name, N']', N']]') + N'].[' + replace(@obj_name, N']', N']]') + N']';

        set @newdefinition = @definition;
        if @ordem = 0
        begin
            -- Trigger replacements, each on the result of the one before.
            set @newdefinition = replace(@newdefinition, 'raiserror @errno @errmsg', 'raiserror (@errmsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror  30007 @strMsg', 'raiserror (@strMsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30002 ''IMPOSSÍVEL REVERTER CONCILIAÇÃO, TITULO JÁ MOVIMENTO PELO BORDERO!''', 'raiserror (''IMPOSSÍVEL REVERTER CONCILIAÇÃO, TITULO JÁ MOVIMENTO PELO BORDERO!'', 16, 1)');
        end
        else
        begin
            -- Procedure replacements, each on the result of the one before.
            set @newdefinition = replace(@newdefinition, 'raiserror @errno @errmsg', 'raiserror (@errmsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 @errmsg', 'raiserror (@errmsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30007 @strMsg', 'raiserror (@strMsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR  30007 @strMsg', 'raiserror (@strMsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30002 @msg_error', 'raiserror (@msg_error, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30002 @error_message', 'raiserror (@error_message, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30002 @mensagem_retorno', 'raiserror (@mensagem_retorno, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror @error_nr @message', 'raiserror (@message, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror @error_number @error_message', 'raiserror (@error_message, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR' + char(9) + '@ERRNO @ERRMSG', 'RAISERROR' + char(9) + '(@ERRMSG, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror   @ERRNO @ERRMSG', 'raiserror (@ERRMSG, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30000 @msg', 'raiserror (@msg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR @ERRO ''''', 'RAISERROR('''', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30007 @strMsg', 'raiserror (@strMsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'raiserror  30007 @strMsg', 'raiserror (@strMsg, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''O parâmetro MOEDA_PADRAO não foi definido!!!''', 'RAISERROR (''O parâmetro MOEDA_PADRAO não foi definido!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''O parâmetro RATEIO_CENTRO_CST_PADRAO não foi definido!!!''', 'RAISERROR (''O parâmetro RATEIO_CENTRO_CST_PADRAO não foi definido!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Há títulos já baixados na relação informada!!!''', 'RAISERROR (''Há títulos já baixados na relação informada!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Não foram encontrados cartões com saldo a receber!!!''', 'RAISERROR (''Não foram encontrados cartões com saldo a receber!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''O total de créditos não bate com o total de débitos!!!''', 'RAISERROR (''O total de créditos não bate com o total de débitos!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Há múltiplas filiais na seleção informada. Apenas será permitida a baixa de uma filial por lançamento.''', 'RAISERROR (''Há múltiplas filiais na seleção informada. Apenas será permitida a baixa de uma filial por lançamento.'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Não foram encontrados cheques com saldo a receber!!!''', 'RAISERROR (''Não foram encontrados cheques com saldo a receber!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Não existe conta padrão definida para o tipo de lançamento DCH. Verifique!!!''', 'RAISERROR (''Não existe conta padrão definida para o tipo de lançamento DCH. Verifique!!!'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR' + char(9) + '30002' + char(9) + '@ERRMSG', 'raiserror (@ERRMSG, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR' + char(9) + '30002' + char(9) + '@MSG_ERROR', 'RAISERROR' + char(9) + '(@MSG_ERROR, 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Erro ao incluir uma mensagem na tabela fila_msg''', 'RAISERROR (''Erro ao incluir uma mensagem na tabela fila_msg'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''O estoque já foi ajustado por esse inventário.''', 'RAISERROR (''O estoque já foi ajustado por esse inventário.'', 16, 1)');
            set @newdefinition = replace(@newdefinition, 'RAISERROR 30002 ''Inventário não encontrado.''', 'RAISERROR (''Inventário não encontrado.'',16,1)');
            set @newdefinition = replace(@newdefinition, 'raiserror 30002 @errormessage', 'raiserror (@errormessage, 16, 1)');
        end;

        begin try
            -- Dropping one number of a numbered procedure drops the whole group,
            -- and only number 1 has a stored definition to re-create it from.
            if @ordem = 1 and exists (select * from sys.numbered_procedures where object_id = @obj_id)
                raiserror('Procedure numerada (com mais de um número) não pode ser recriada; ajuste-a manualmente.', 16, 1);

            -- A trigger is re-created only when its text changed (compared byte
            -- for byte, whatever the collation); a procedure always.
--[rehearsal]           set @recreated = 0;
            if @ordem = 1
               or datalength(@newdefinition) <> datalength(@definition)
               or @newdefinition collate Latin1_General_BIN2 <> @definition collate Latin1_General_BIN2
            begin
--[rehearsal]               set @recreated = 1;
                set @is_signed = 0;
                if @has_signatures = 1
                    exec sys.sp_executesql @signature_check, N'@id int, @signed bit output', @id = @obj_id, @signed = @is_signed output;
                if @is_signed = 1
                    raiserror('%s', 16, 1, @assinado);


                delete from @grants;
                delete from @props;
                delete from @trigger_orders;

                -- An explicit owner first: changing the owner drops the permissions.
                select @owner_name = null;
                select @owner_name = user_name(o.principal_id)
                from sys.objects o
                where o.object_id = @obj_id and o.principal_id is not null;
                if @owner_name is not null
                    insert into @grants (stmt)
                    values (N'alter authorization on object::' + @qualified_name + N' to [' + replace(@owner_name, N']', N']]') + N'];');

                insert into @grants (stmt)
                select case dp.state when 'D' then N'deny ' else N'grant ' end
                       + dp.permission_name collate database_default
                       + N' on object::' + @qualified_name
                       + N' to [' + replace(pr.name collate database_default, N']', N']]') + N']'
                       + case dp.state when 'W' then N' with grant option' else N'' end + N';'
                from sys.database_permissions dp
                join sys.database_principals pr on pr.principal_id = dp.grantee_principal_id
                where dp.class = 1 and dp.major_id = @obj_id and dp.minor_id = 0 and dp.state in ('G', 'W', 'D')
                order by dp.grantee_principal_id, dp.permission_name;

                insert into @props (prop_class, prop_name, prop_value, param_name)
                select ep.class, ep.name, ep.value, prm.name
                from sys.extended_properties ep
                left join sys.all_parameters prm on ep.class = 2 and prm.object_id = ep.major_id and prm.parameter_id = ep.minor_id
                where ep.major_id = @obj_id and ((ep.class = 1 and ep.minor_id = 0) or ep.class = 2)
                order by ep.class, ep.minor_id, ep.name;

                if @ordem = 0
                    insert into @trigger_orders (trigger_order, trigger_event)
                    select case when te.is_first = 1 then 'First' else 'Last' end, te.type_desc collate database_default
                    from sys.trigger_events te
                    where te.object_id = @obj_id and (te.is_first = 1 or te.is_last = 1);

                if @ordem = 0
                    set @stmt = N'drop trigger ' + @qualified_name + N';';
                else
                    set @stmt = N'drop procedure ' + @qualified_name + N';';
                exec sys.sp_executesql @stmt;

                -- The module is created under its own stored ANSI_NULLS and
                -- QUOTED_IDENTIFIER. QUOTED_IDENTIFIER acts when a batch is parsed,
                -- so the options are set in a wrapper that then runs the definition
                -- as a batch of its own.
                set @wrapper = N'set ansi_nulls ' + case when @uses_ansi_nulls = 1 then N'on' else N'off' end
                             + N'; set quoted_identifier ' + case when @uses_quoted_identifier = 1 then N'on' else N'off' end
                             + N'; exec sys.sp_executesql @definition;';
                exec sys.sp_executesql @wrapper, N'@definition nvarchar(max)', @definition = @newdefinition;

                -- The definition must have created this very object again: a text
                -- renamed to another name, or unqualified while the object lives in
                -- another schema, creates something else.
                set @new_obj_id = null;
                select @new_obj_id = o.object_id
                from sys.objects o
                where o.schema_id = schema_id(@sch_name)
                  and o.name collate database_default = @obj_name
                  and o.type = @obj_type
                  and (@ordem = 1 or o.parent_object_id = @parent_id);
                if @new_obj_id is null
                    raiserror('A definição não recriou o objeto esperado (esquema, nome, tipo ou tabela diferente).', 16, 1);
                if not exists (select * from sys.sql_modules m
                               where m.object_id = @new_obj_id
                                 and m.uses_ansi_nulls = @uses_ansi_nulls
                                 and m.uses_quoted_identifier = @uses_quoted_identifier)
                    raiserror('O objeto recriado não manteve as opções ANSI_NULLS e QUOTED_IDENTIFIER originais.', 16, 1);

                set @seq = 0;
                while 1 = 1
                begin
                    select top 1 @seq = seq, @stmt = stmt from @grants where seq > @seq order by seq;
                    if @@rowcount = 0
                        break;
                    exec sys.sp_executesql @stmt;
                end;

                set @seq = 0;
                while 1 = 1
                begin
                    select top 1 @seq = seq, @prop_class = prop_class, @prop_name = prop_name, @prop_value = prop_value, @param_name = param_name
                    from @props where seq > @seq order by seq;
                    if @@rowcount = 0
                        break;
                    -- A trigger hangs under its table, or under its view for an
                    -- INSTEAD OF trigger.
                    if @ordem = 0
                    begin
                        set @level1type = case when @parent_type = 'V' then 'VIEW' else 'TABLE' end;
                        exec @rc = sys.sp_addextendedproperty @name = @prop_name, @value = @prop_value,
                             @level0type = N'SCHEMA', @level0name = @sch_name,
                             @level1type = @level1type, @level1name = @parent_name,
                             @level2type = N'TRIGGER', @level2name = @obj_name;
                    end
                    else if @prop_class = 1
                        exec @rc = sys.sp_addextendedproperty @name = @prop_name, @value = @prop_value,
                             @level0type = N'SCHEMA', @level0name = @sch_name,
                             @level1type = N'PROCEDURE', @level1name = @obj_name;
                    else
                        exec @rc = sys.sp_addextendedproperty @name = @prop_name, @value = @prop_value,
                             @level0type = N'SCHEMA', @level0name = @sch_name,
                             @level1type = N'PROCEDURE', @level1name = @obj_name,
                             @level2type = N'PARAMETER', @level2name = @param_name;
                    if @rc <> 0
                        raiserror('sp_addextendedproperty retornou %d.', 16, 1, @rc);
                end;

                set @seq = 0;
                while 1 = 1
                begin
                    select top 1 @seq = seq, @trigger_order = trigger_order, @trigger_event = trigger_event
                    from @trigger_orders where seq > @seq order by seq;
                    if @@rowcount = 0
                        break;
                    exec @rc = sys.sp_settriggerorder @triggername = @qualified_name, @order = @trigger_order, @stmttype = @trigger_event;
                    if @rc <> 0
                        raiserror('sp_settriggerorder retornou %d.', 16, 1, @rc);
                end;
            end;

            if @is_disabled = 1
            begin
                set @stmt = N'disable trigger ' + @qualified_name
                          + N' on [' + replace(@sch_name, N']', N']]') + N'].[' + replace(@parent_name, N']', N']]') + N'];';
                exec sys.sp_executesql @stmt;
            end;
--[rehearsal]           update @ensaio set rewritten_text = @newdefinition, outcome = case when @recreated = 1 then 'Done' else 'Untouched' end
--[rehearsal]           where obj_id = @obj_id;
        end try
        begin catch
            set @ErrMsg = error_message();
            -- A deadlock, an error that dooms the transaction or a trigger that
            -- rolled it back: stop at once. A doomed transaction refuses even a
            -- write to a table variable, so roll back before recording.
            if xact_state() <> 1
            begin
                set @transaction_lost = 1;
                if @@trancount > 0
                    rollback transaction;
            end;
            insert into @CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
            values (@sch_name, @obj_name, @newdefinition, cast(left(@obj_name + N' -- ' + @ErrMsg, 1000) as varchar(1000)));
--[rehearsal]           update @ensaio set rewritten_text = @newdefinition, outcome = 'Failed', msg = @ErrMsg where obj_id = @obj_id;
        end catch;

        if @transaction_lost = 1
            break;

        fetch next from curObjetos into @ordem, @obj_id, @sch_name, @obj_name, @parent_name, @parent_id, @parent_type, @obj_type, @is_disabled,
                                        @definition, @uses_ansi_nulls, @uses_quoted_identifier;
    end;
    close curObjetos;
    deallocate curObjetos;
end;
--[rehearsal] end;

-- Step 6: the outcome. The failure rows and the end of the run's mark are
-- written in one transaction: if that fails, the mark stays, and the run
-- reads as interrupted (which it then is: nothing was committed).
if @name_check_failed = 0 and xact_state() <> 1
    set @transaction_lost = 1;
--[run only: begin]
if @name_check_failed = 1 or @transaction_lost = 1 or exists (select * from @CompProcErrSql2012)
begin
    if @@trancount > 0
        rollback transaction;
    if @transaction_lost = 1
        insert into @CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
        values (N'', N'', null, 'A transação da compatibilização foi perdida; todas as alterações foram desfeitas.');
    begin try
        begin transaction;
        insert into dbo.CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
        select sch_name, obj_name, stmt, msg from @CompProcErrSql2012;
        delete from dbo.CompProcErrSql2012
        where sch_name = N'' and obj_name = N'' and stmt is null and msg = @interrompida;
        commit transaction;
    end try
    begin catch
        if @@trancount > 0
            rollback transaction;
    end catch;
    if @name_check_failed = 1
    begin
        -- Above 18 RAISERROR needs WITH LOG and sysadmin; the text must still get out.
        if @ErrSeverity > 18
            set @ErrSeverity = 18;
        raiserror('%s', @ErrSeverity, @ErrState, @ErrMsg);
    end
    else
        raiserror('Foram encontrados erros ao alterar alguns objetos! Verifique os erros na tabela dbo.CompProcErrSql2012', 16, 1);
end
else
begin
    begin try
        delete from dbo.CompProcErrSql2012
        where sch_name = N'' and obj_name = N'' and stmt is null and msg = @interrompida;
        commit transaction;
    end try
    begin catch
        select @ErrMsg = error_message(), @ErrSeverity = error_severity(), @ErrState = error_state();
        if @@trancount > 0
            rollback transaction;
        if @ErrSeverity > 18
            set @ErrSeverity = 18;
        raiserror('%s', @ErrSeverity, @ErrState, @ErrMsg);
        return;
    end catch;
    if object_id(N'dbo.TmpObjSql2012', N'U') is not null
        drop table dbo.TmpObjSql2012;
    if object_id(N'dbo.CompProcErrSql2012', N'U') is not null
        drop table dbo.CompProcErrSql2012;
end;
--[run only: end]

-- The rehearsal's end: everything undone, then its answer, the rows about the
-- run (blank names) first.
--[rehearsal] if @@trancount > 0
--[rehearsal]     rollback transaction;
--[rehearsal] if @transaction_lost = 1
--[rehearsal]     insert into @CompProcErrSql2012 (sch_name, obj_name, stmt, msg)
--[rehearsal]     values (N'', N'', null, 'A transação da compatibilização foi perdida; todas as alterações foram desfeitas.');
--[rehearsal] select sch_name, obj_name, obj_type, original_text, rewritten_text, outcome, msg
--[rehearsal] from (select 0 as grupo, cast(N'' as nvarchar(128)) as sch_name, cast(N'' as nvarchar(128)) as obj_name,
--[rehearsal]              cast('' as varchar(2)) as obj_type, cast(null as nvarchar(max)) as original_text,
--[rehearsal]              cast(null as nvarchar(max)) as rewritten_text, cast('Failed' as varchar(12)) as outcome,
--[rehearsal]              cast(msg as nvarchar(4000)) as msg
--[rehearsal]       from @CompProcErrSql2012
--[rehearsal]       where sch_name = N'' and obj_name = N''
--[rehearsal]       union all
--[rehearsal]       select 1, sch_name, obj_name, rtrim(obj_type), original_text, rewritten_text, outcome, msg
--[rehearsal]       from @ensaio) as resposta
--[rehearsal] order by grupo, obj_type, sch_name, obj_name;
