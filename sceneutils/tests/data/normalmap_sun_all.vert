#version 130
#extension GL_ARB_compatibility : enable
smooth out vec3 LightDirTanSpace;
smooth out vec3 EyeDirTanSpace;
smooth out float attenuation;
  vec3 getNormal()
  {
     //Compute the normal 
     vec3 normal = gl_NormalMatrix * gl_Normal;
     normal = normalize(normal);
     return normal;
  }
  vec3 getTangent()
  {
      vec3 tangent;
      vec3 c1 = cross(gl_Normal, vec3(0.0, 0.0, 1.0));
      vec3 c2 = cross(gl_Normal, vec3(0.0, 1.0, 0.0));
      if(length(c1) > length(c2))
      {          tangent = c1;
      }      else      {          tangent = c2;
      }      tangent = normalize(tangent);
      return tangent;
  }
  void createLightValues(vec3 ecPosition3)
  {
      // Bump-mapping.
      // Get the normal, tangent, and binormal vectors.
      vec3 n = getNormal();
      vec3 t = getTangent();
      vec3 b = cross(n, t);
      vec3 lightDir = normalize(gl_LightSource[0].position.xyz - ecPosition3);
      // calculate light attenuation
      float d = length(gl_LightSource[0].position.xyz - ecPosition3);
      attenuation = 1.0 / 
        (gl_LightSource[0].constantAttenuation + 
         gl_LightSource[0].linearAttenuation * d +  
         gl_LightSource[0].quadraticAttenuation * d * d);
      // Transform light direction to Tangent-Space.
      LightDirTanSpace.x = dot(lightDir, t);
      LightDirTanSpace.y = dot(lightDir, b);
      LightDirTanSpace.z = dot(lightDir, n);
      LightDirTanSpace = normalize(LightDirTanSpace);
      EyeDirTanSpace.x = dot(-ecPosition3, t);
      EyeDirTanSpace.y = dot(-ecPosition3, b);
      EyeDirTanSpace.z = dot(-ecPosition3, n);
      EyeDirTanSpace = normalize(EyeDirTanSpace);
  }
void main(void)
{
   vec4 ecPosition4 = gl_ModelViewMatrix * gl_Vertex;
   vec3 ecPosition3 = ecPosition4.xyz / ecPosition4.w;
   gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
   gl_FrontColor = gl_Color;
gl_TexCoord[0] = gl_MultiTexCoord0;
gl_TexCoord[2] = gl_MultiTexCoord2;
gl_TexCoord[3] = gl_MultiTexCoord3;
gl_TexCoord[7] = gl_MultiTexCoord7;
gl_TexCoord[7].s = dot(ecPosition4,gl_EyePlaneS[7]);
gl_TexCoord[7].t = dot(ecPosition4,gl_EyePlaneT[7]);
gl_TexCoord[7].p = dot(ecPosition4,gl_EyePlaneR[7]);
gl_TexCoord[7].q = dot(ecPosition4,gl_EyePlaneQ[7]);
gl_TexCoord[6] = gl_MultiTexCoord6;
gl_TexCoord[6].s = dot(ecPosition4,gl_EyePlaneS[6]);
gl_TexCoord[6].t = dot(ecPosition4,gl_EyePlaneT[6]);
gl_TexCoord[6].p = dot(ecPosition4,gl_EyePlaneR[6]);
gl_TexCoord[6].q = dot(ecPosition4,gl_EyePlaneQ[6]);
createLightValues(ecPosition3);
}