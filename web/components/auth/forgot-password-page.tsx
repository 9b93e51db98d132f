"use client";

import { KeyRound } from "lucide-react";
import { useRouter } from "next/navigation";
import { useState, type FormEvent } from "react";

import { Button } from "@/components/ui/button";
import { usePressGuard } from "@/components/ui/press-guard";
import { Input } from "@/components/ui/input";

import { GENERIC_ERROR, postAccountRequest, withEmail } from "./account-requests";
import { AuthColumn, AuthError, BackLink, Spinner } from "./auth-parts";

export function ForgotPasswordPage() {
  const router = useRouter();
  const [email, setEmail] = useState("");
  const [error, setError] = useState<string | null>(null);
  const guard = usePressGuard();
  const busy = guard.pending;

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    guard.run(async () => {
      setError(null);
      try {
        const answer = await postAccountRequest("/api/auth/forgot-password", { email });
        if (answer.ok) router.push(withEmail("/reset-password", email));
        else setError(answer.error ?? GENERIC_ERROR);
      } catch {
        setError(GENERIC_ERROR);
      }
    });
  };

  return (
    <AuthColumn>
      <BackLink href="/login" />
      <div className="mb-6 flex flex-col items-center text-center">
        <div className="mb-4 flex h-12 w-12 items-center justify-center rounded-full bg-primary/10 text-primary">
          <KeyRound className="h-6 w-6" aria-hidden />
        </div>
        <h1 className="text-2xl font-semibold">Mot de passe oublié</h1>
        <p className="mt-2 text-sm text-muted-foreground">Entrez votre email pour recevoir un code de réinitialisation.</p>
      </div>
      <AuthError message={error} />
      <form onSubmit={onSubmit} className="space-y-3">
        <Input
          type="email"
          placeholder="Email"
          aria-label="Email"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          disabled={busy}
          required
          autoComplete="email"
        />
        <Button type="submit" className="w-full" disabled={busy || email === ""}>
          {busy && <Spinner />}
          Envoyer le code
        </Button>
      </form>
    </AuthColumn>
  );
}
